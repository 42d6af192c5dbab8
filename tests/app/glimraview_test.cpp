/*
 * Drives the application's main model view through gtest. Each fixture test starts the whole
 * application on a sample house model, then feeds the view synthetic key, mouse, wheel and timer
 * events or frame commands. It then checks the view definition, the tool stack, the status-bar
 * panes, the presented frames and the saved previews. The helpers at the top stand in for a tool,
 * an animation or an observer, and the recorders hold references into the test's own locals.
 * PickFromNextMenu queues a zero-delay timer that acts on a popup once the popup's loop runs, and
 * PaintCounter filters paint events. Tests that replace the frame clock put a static counter
 * behind it and reset it with SetClock(nullptr) before their checks end.
 */
#include "app/glimraview.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "app/glimraapp.h"
#include "app/glimradoc.h"
#include "app/hostservices.h"
#include "app/mainframe.h"
#include "app/resourceids.h"
#include "app/viewnavigation.h"
#include "animationsupport.h"
#include "apptestsupport.h"
#include "document/component.h"
#include "document/dib.h"
#include "document/tarnwickmodel.h"
#include "imaging/ilbmp.h"
#include "document/pagelist.h"
#include "document/renderingoptions.h"
#include "document/viewpage.h"
#include "foundation/framemeter.h"
#include "drawapi/animation.h"
#include "platform/quitrequest.h"
#include "platform/ui/cmdui.h"
#include "samplefiles.h"
#include "render/frametimer.h"
#include "tools/cameraorbittool.h"
#include "tools/slideshow.h"
#include "tools/tool.h"
#include "tools/toolmanager.h"

namespace {

// Counts its steps and ends after the given number.
class CountingAnimation : public IAnimation
{
public:
    // m_length is the step at which Step starts returning false: with a length of 2 the first call
    // returns true and the second returns false.
    explicit CountingAnimation(int length) : m_length(length) {}
    // Each call counts one step and asks the view for a 0.01 interval before the next, so the view
    // keeps its animation timer running while this returns true.
    bool Step(ITarnisView* view) override
    {
        ++steps;
        view->SetAnimationInterval(0.01);
        return steps < m_length;
    }
    void Finish() override {}
    void Pause(bool) override {}
    // Release only records that the view gave the animation up and frees nothing, so each test
    // that creates one deletes it itself after checking this flag.
    void Release() override { released = true; }

    int steps = 0;
    bool released = false;

private:
    int m_length;
};

// Compares component by component with an absolute tolerance of 1e-9, which suits the unit view
// directions the tests compare.
bool Near(const CVector3d& a, const CVector3d& b)
{
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && std::abs(a.z - b.z) < 1e-9;
}

// Writes down the buttons that reach it.
class CButtonRecorder : public CTool
{
public:
    // Only a reference is kept, so the caller's vector must outlive the tool while it is selected.
    explicit CButtonRecorder(std::vector<unsigned>& presses) : m_presses(presses) {}
    void OnLButtonDown(unsigned flags, int, int, ITarnisView*) override { m_presses.push_back(flags); }
    // A release is recorded with bit 0x1000 added, so a press and a release with the same flags
    // stay distinguishable in the list.
    void OnLButtonUp(unsigned flags, int, int, ITarnisView*) override { m_presses.push_back(flags | 0x1000); }

private:
    std::vector<unsigned>& m_presses;
};

// An orbit tool that counts the right presses that reach it.
class CRightPressCounter : public CCameraOrbitTool
{
public:
    // Only a reference to the caller's counter is kept; the counter must outlive the tool.
    explicit CRightPressCounter(int& presses) : m_presses(presses) {}
    // Only the right press is replaced; every other event keeps the orbit behaviour of
    // CCameraOrbitTool, so the view still treats this as a camera tool.
    void OnRButtonDown(unsigned, int, int, ITarnisView*) override { ++m_presses; }

private:
    int& m_presses;
};

// What the next popup menu showed: per item its text ("-" for a separator), whether it was
// enabled and whether checked; and where it opened.
struct ShownMenu
{
    // Set only when a QMenu was the active popup at the moment the queued check ran; it stays
    // false when no menu opened.
    bool shown = false;
    // One tuple per action, in menu order: the text, whether it is enabled and whether it is
    // checked.
    std::vector<std::tuple<QString, bool, bool>> items;
    // The menu's top-left corner in global coordinates, as the menu-key test compares it with the
    // cursor position.
    QPoint position;
};

// Once the next popup menu is up, writes it down, picks the item with that text (none for
// an empty text) as a click would, and closes the menu.
void PickFromNextMenu(ShownMenu& seen, const QString& text)
{
    // The zero-delay timer fires on the next event-loop turn, which is the popup's own loop once
    // the menu is open. `seen` is captured by reference, so it must live until the menu has been
    // handled.
    QTimer::singleShot(0, [&seen, text] {
        // activePopupWidget gives nullptr when no popup is up, and qobject_cast gives nullptr for
        // a popup that is not a QMenu; both end the check with nothing recorded.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        seen.shown = true;
        seen.position = menu->pos();
        QAction* picked = nullptr;
        for (QAction* action : menu->actions())
        {
            // Separators are recorded as "-" whatever text they carry, which keeps the expected
            // item lists readable.
            seen.items.emplace_back(action->isSeparator() ? QStringLiteral("-") : action->text(), action->isEnabled(),
                                    action->isChecked());
            // The whole action text is compared, mnemonic marker included, so callers pass "&Pan"
            // rather than "Pan"; an empty text picks nothing.
            if (!text.isEmpty() && action->text() == text)
                picked = action;
        }
        // The pick is triggered before the menu closes; the tests check its effect only after
        // processing further events.
        if (picked != nullptr)
            picked->trigger();
        // Closing the menu even when nothing was picked lets the popup's loop end, so the press
        // that opened it returns to the test.
        menu->close();
    });
}

// Counts the paints a widget gets.
class PaintCounter : public QObject
{
public:
    // The filter is installed here and removed in the destructor, so the counter counts exactly
    // over its own lifetime. Copying is deleted so that no second object removes the same filter.
    explicit PaintCounter(QWidget& widget) : m_widget(widget) { m_widget.installEventFilter(this); }
    ~PaintCounter() override { m_widget.removeEventFilter(this); }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    // Only Paint events are counted, and the filter always returns false, so the widget still
    // paints normally.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        ++count;
        // The callback runs before the widget's own paint handler, so it sees the view's state
        // just before that paint draws.
        if (onPaint)
            onPaint();
        return false;
    }
    int count = 0;
    // Called as each paint begins.
    std::function<void()> onPaint;

private:
    // The widget must outlive the counter, whose destructor uses it to remove the filter.
    QWidget& m_widget;
};

class MainViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        apptest::PrepareApplication();
        // The data folder is named after the process id under the temp directory, so parallel runs
        // do not share files. XDG_DATA_HOME points there for the application's whole run, and
        // TearDown removes the folder.
        dataHome = std::filesystem::temp_directory_path() / ("glimra-view-" + std::to_string(::getpid()));
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        // The second argument opens house-5000.twk at start-up. Later tests rely on this model
        // having pages, a camera and bounds; the page test assumes three pages.
        app.SetArguments({CString("glimra"), CString::FromUtf8(apptest::Samples().Path("house-5000.twk"))});
        // An ASSERT in SetUp ends the test at once when the application fails to start, so no test
        // body runs with a null view or frame.
        ASSERT_TRUE(app.InitInstance());
        view = app.GetActiveGlimraView();
        frame = app.GetMainFrame();
    }
    void TearDown() override
    {
        // The application exits before the environment is restored and its data folder removed, so
        // it does not write into a folder that is being deleted.
        app.ExitInstance();
        unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(dataHome);
    }
    CString ValuePane() const
    {
        CGlimraStatusBar& bar = frame->GetStatusBar();
        // The pane is found by its command id, not by a fixed index, so the test does not depend
        // on where the value pane sits in the bar.
        return bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_VALUE));
    }
    void Type(const char* text)
    {
        // Each byte goes in as a single, non-repeated key with a count of 1. The cast to unsigned
        // char keeps bytes above 127 from becoming negative codes.
        for (const char* c = text; *c != '\0'; ++c)
            view->OnChar(static_cast<unsigned char>(*c), 1, false);
    }
    // Runs the view's update handler for the command through OnCmdMsg and returns the enable and
    // check state it set. The handler is expected to exist.
    CCmdUI Update(UINT id)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(view->OnCmdMsg(id, &ui));
        return ui;
    }
    CRenderingOptions& Options() { return *view->GetRenderingOptions(); }
    // Saves the model under `name` in the data folder and reads its stored preview back.
    std::unique_ptr<CDib> SavedPreview(const char* name)
    {
        // The folder is created again because a test may call this more than once or before
        // anything else has written there.
        const std::string path = (dataHome / name).string();
        std::filesystem::create_directories(dataHome);
        EXPECT_TRUE(view->GetGlimraDoc()->OnSaveDocument(CString::FromUtf8(path)));
        CDib* preview = nullptr;
        CString description;
        // A nonzero result fails the expectation but still returns whatever preview pointer was
        // filled in, possibly null, so callers check for null themselves.
        EXPECT_EQ(ReadModelFilePreview(CString::FromUtf8(path), preview, description), 0);
        // Ownership of the read preview passes to the caller through unique_ptr.
        return std::unique_ptr<CDib>(preview);
    }
    CToolManager& Tools() { return view->GetGlimraDoc()->GetTools(); }
    CString StatusPane(UINT id) const
    {
        CGlimraStatusBar& bar = frame->GetStatusBar();
        // An id of 0 reads pane index 0 directly, where the orbit test finds the tool's prompt;
        // any other id is looked up by its command.
        return bar.GetPaneText(id == 0 ? 0 : bar.CommandToIndex(id));
    }
    // ID_CAMERA_PERSPECTIVE toggles the projection, so it is sent only when the current state
    // differs, and calling this twice with the same value changes nothing.
    void UsePerspective(bool perspective)
    {
        if (view->GetViewDefinition().IsPerspective() != perspective)
            frame->SendCommand(ID_CAMERA_PERSPECTIVE);
    }

    std::filesystem::path dataHome;
    // Declared before `app`, these members are constructed before the application and destroyed
    // after it, so they cover its whole life.
    apptest::MemorySettings settings;
    apptest::MessageBoxRecorder boxes;
    CGlimraApp app;
    CGlimraView* view = nullptr;
    CMainFrame* frame = nullptr;
};

// Characters reach the value box only while it is active. Esc clears typed text, Enter commits and
// empties the box, and auto-repeated keys are dropped.
TEST_F(MainViewTest, TypedCharactersFillTheValueBoxOnlyWhileItIsActive)
{
    Type("12");
    EXPECT_TRUE(view->GetValueInputBuffer().GetText().IsEmpty());

    SetValueBoxActive(true);
    Type("12'");
    EXPECT_EQ(view->GetValueInputBuffer().GetText(), CString("12'"));
    EXPECT_EQ(ValuePane(), CString("12'"));
    // Esc with typed text clears only the text.
    view->OnChar(27, 1, false);
    EXPECT_TRUE(view->GetValueInputBuffer().GetText().IsEmpty());
    EXPECT_TRUE(ValuePane().IsEmpty());

    Type("3");
    // Code 13 is Enter; committing the value leaves the buffer empty for the next entry.
    view->OnChar(13, 1, false);
    EXPECT_TRUE(view->GetValueInputBuffer().GetText().IsEmpty());

    // A held key's repeats are ignored, whatever the character.
    Type("4");
    // The third argument marks the key as a repeat, and the expectation is that none of these
    // five, Enter and Esc included, changes the "4" already typed.
    for (const UINT code : {UINT{'4'}, UINT{'x'}, UINT{' '}, UINT{13}, UINT{27}})
        view->OnChar(code, 1, true);
    EXPECT_EQ(view->GetValueInputBuffer().GetText(), CString("4"));
}

// Fixed: under an X server a held key's repeats arrived as presses Qt had not marked, and
// typed the digit again; a held edit key acted at every repeat.
TEST_F(MainViewTest, AHeldKeyActsOnceWhetherOrNotItsRepeatsAreMarked)
{
    // Every case types into one shared box, so each expected text builds on the one before.
    SetValueBoxActive(true);
    // kPress is a press without the autorepeat mark, kMarkedRepeat a press with the mark, and
    // kRelease the release.
    enum Step
    {
        kPress,
        kMarkedRepeat,
        kRelease
    };
    const struct
    {
        Qt::Key key;
        const char* text;
        std::vector<Step> steps;
        const char* typed;
    } cases[] = {
        {Qt::Key_5, "5", {kPress, kPress, kMarkedRepeat, kPress, kRelease}, "5"},
        {Qt::Key_5, "5", {kPress, kRelease, kPress, kRelease}, "555"},
        {Qt::Key_Backspace, "\b", {kPress, kPress, kMarkedRepeat, kRelease}, "55"},
        {Qt::Key_Home, "", {kPress, kRelease}, "55"},
        {Qt::Key_Delete, "\x7f", {kPress, kPress, kMarkedRepeat, kPress, kRelease}, "5"},
        {Qt::Key_5, "5", {kPress, kRelease}, "55"},
        {Qt::Key_Home, "", {kPress, kPress, kRelease}, "55"},
        {Qt::Key_Right, "", {kPress, kPress, kPress, kRelease}, "55"},
        {Qt::Key_6, "6", {kPress, kPress, kRelease}, "565"},
    };
    // A trace of the cases: "5" held gives "5"; two separate presses add two more for "555"; held
    // Backspace deletes once for "55". Home puts the caret first, so held Delete removes one digit
    // for "5" and a 5 typed there gives "55". After Home again, a held Right moves one place, and
    // a held 6 lands after the first digit, giving "565".
    for (const auto& c : cases)
    {
        for (const Step step : c.steps)
        {
            // A second press with no release in between is sent unmarked; the expectations require
            // the view to treat it as a repeat, exactly like a marked one.
            QKeyEvent event(step == kRelease ? QEvent::KeyRelease : QEvent::KeyPress, c.key, Qt::NoModifier,
                            QString::fromLatin1(c.text), step == kMarkedRepeat);
            // sendEvent delivers the event synchronously, so the box can be checked right after
            // the case's last step.
            QCoreApplication::sendEvent(view->GetWidget(), &event);
        }
        EXPECT_EQ(view->GetValueInputBuffer().GetText(), CString(c.typed)) << c.typed;
    }
}

// Fixed: Delete also typed its control text (127) into the box, and the value was refused.
// Each key goes with the text the X server's keyboard gives it; an "8" typed after it shows
// where it left the caret. The box holds "45|67" before each key.
TEST_F(MainViewTest, OnlyCharactersTypeAndTheEditingKeysMoveOrDelete)
{
    SetValueBoxActive(true);
    // Each key is sent as a press followed by its release. Arrow and function keys carry empty
    // text, as the keyboard gives them.
    const auto press = [this](int key, const QString& text) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        {
            QKeyEvent event(type, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(view->GetWidget(), &event);
        }
    };
    struct Case
    {
        int key;
        const char* text;
        const char* box;
    };
    // Each case starts from "45|67", with the caret between 5 and 6, and an 8 is typed after the
    // key. Delete removes 6 for "4587", Backspace removes 5 for "4867", and Esc clears everything
    // so only "8" remains. Insert and Tab leave the text alone, and Home gives "84567".
    std::vector<Case> cases = {
        {Qt::Key_Delete, "\x7f", "4587"}, {Qt::Key_Backspace, "\b", "4867"}, {Qt::Key_Insert, "", "45867"},
        {Qt::Key_Escape, "\x1b", "8"},    {Qt::Key_Tab, "\t", "45867"},      {Qt::Key_Home, "", "84567"},
        {Qt::Key_End, "", "45678"},        {Qt::Key_Left, "", "48567"},        {Qt::Key_Right, "", "45687"},
        {Qt::Key_9, "9", "459867"},        {Qt::Key_Period, ".", "45.867"},    {Qt::Key_Space, " ", "45 867"},
    };
    // Function keys carry no text and are expected to leave the box as a plain insertion of 8 at
    // the caret, "45867".
    for (int f = Qt::Key_F1; f <= Qt::Key_F12; ++f)
        cases.push_back({f, "", "45867"});
    for (const auto& [key, text, box] : cases)
    {
        // Two Lefts are expected to put the caret between 5 and 6, which shows that SetText leaves
        // the caret at the end of the text.
        view->GetValueInputBuffer().SetText(CString("4567"));
        press(Qt::Key_Left, QString());
        press(Qt::Key_Left, QString());
        press(key, QString::fromLatin1(text));
        press(Qt::Key_8, QStringLiteral("8"));
        // The key code is printed in hex so a failing case can be matched to its Qt::Key value.
        EXPECT_EQ(view->GetValueInputBuffer().GetText(), CString(box)) << "key " << std::hex << key;
        EXPECT_EQ(ValuePane(), CString(box)) << "key " << std::hex << key;
    }
}

TEST_F(MainViewTest, KeyAndWheelEventsOfTheWindowReachTheView)
{
    // Toggling the sample's starting projection gives a parallel view, as the wheel-notch test
    // asserts, and there the zoom shows up as a change in view height.
    frame->SendCommand(ID_CAMERA_PERSPECTIVE);
    const double height = view->GetViewDefinition().GetViewHeight();
    const QPointF local(10, 10);
    // An angle delta of -240 is a backward scroll. The test expects it to grow the view height by
    // a factor of 1.2, where one forward notch shrinks it to 0.9.
    QWheelEvent wheel(local, view->GetWidget()->mapToGlobal(local), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->GetWidget(), &wheel);
    EXPECT_NEAR(view->GetViewDefinition().GetViewHeight(), height * 1.2, 1e-9);
}

// No fixture runs here, so no application or main window exists. Every host service must then
// return without effect, and asking for an active value box still gives false.
TEST(HostServices, WithoutAMainWindowEveryServiceDoesNothing)
{
    EXPECT_EQ(GetActiveTarnisView(), nullptr);
    EXPECT_FALSE(IsValueBoxActive());
    SetValueBoxActive(true);
    SetStatusText(kValuePane, CString("1"), true);
    ShowPageTabs(true);
    ClearStatusBarText();
    UpdateAllViewsOfActiveDoc();
    EXPECT_FALSE(IsValueBoxActive());
}

TEST_F(MainViewTest, StatusTextForTheValuePaneIsWrittenEvenWhenTheBoxIsNotActive)
{
    // Writing the value pane directly is expected to leave the box inactive, so status text alone
    // never starts value entry.
    SetStatusText(kValuePane, CString("7'"), true);
    EXPECT_EQ(ValuePane(), CString("7'"));
    EXPECT_FALSE(IsValueBoxActive());
    // A resource id of 0 is expected to clear the pane.
    SetStatusTextFromResource(kValuePane, 0, false);
    EXPECT_TRUE(ValuePane().IsEmpty());
}

TEST_F(MainViewTest, OpeningAnotherFileStopsTheRunningAnimationFirst)
{
    // The view must give up the running animation, calling Release, before the new document
    // replaces the model.
    auto* animation = new CountingAnimation(100);
    view->SetAnimation(animation);
    ASSERT_NE(app.OpenDocumentFile(CString::FromUtf8(apptest::Samples().Path("house-3000.twk"))), nullptr);
    EXPECT_EQ(view->GetAnimation(), nullptr);
    EXPECT_TRUE(animation->released);
    // The view only released the animation, so the test frees it itself.
    delete animation;
}

TEST_F(MainViewTest, SmallMouseJitterKeepsTypedTextAndALargerMoveDiscardsIt)
{
    SetValueBoxActive(true);
    // The first move sets the reference position for the jitter check.
    view->OnMouseMove(0, CPoint{100, 100});
    Type("5");
    // A move of 50 pixels on each axis keeps both the typed text and the recorded position at the
    // start point.
    view->OnMouseMove(0, CPoint{150, 50});
    EXPECT_EQ(view->GetValueInputBuffer().GetText(), CString("5"));
    EXPECT_EQ(view->GetLastMousePosition(), (CPoint{100, 100}));
    // A move of 51 pixels along x alone discards the text and makes the new point the recorded
    // position.
    view->OnMouseMove(0, CPoint{151, 100});
    EXPECT_TRUE(view->GetValueInputBuffer().GetText().IsEmpty());
    EXPECT_EQ(view->GetLastMousePosition(), (CPoint{151, 100}));
}

TEST_F(MainViewTest, AWheelNotchForwardZoomsInAboutThePointAndCanBeTakenBack)
{
    frame->SendCommand(ID_CAMERA_PERSPECTIVE);
    // The sample opens in perspective, so the single toggle above leaves a parallel view, where
    // the zoom is measured as a view height.
    ASSERT_FALSE(view->GetViewDefinition().IsPerspective());
    const CViewDefinition before = view->GetViewDefinition();
    // OnMouseWheel takes screen coordinates, so a point a quarter of the way into the client area
    // is mapped to the screen first.
    const CPoint corner = view->ClientToScreen(CPoint{view->GetClientRect().Width() / 4, view->GetClientRect().Height() / 4});
    EXPECT_TRUE(view->OnMouseWheel(0, CGlimraView::kWheelNotch, corner));
    // One forward notch scales the view height by 0.9.
    EXPECT_NEAR(view->GetViewDefinition().GetViewHeight(), before.GetViewHeight() * 0.9, 1e-9);
    // The zoom must also be written back to the model's camera, so that a save keeps it.
    EXPECT_TRUE(view->GetModel()->GetCamera().IsEqual(view->GetViewDefinition().GetCamera()));

    // The zoom saved the previous camera, which enables Previous and lets it return exactly to the
    // camera before the wheel.
    EXPECT_TRUE(Update(ID_CAMERA_PREVIOUS).IsEnabled());
    frame->SendCommand(ID_CAMERA_PREVIOUS);
    EXPECT_TRUE(view->GetViewDefinition().IsSameCamera(before));
}

TEST_F(MainViewTest, TheTimerStepsTheAnimationOncePerTickAndReleasesItWhenItEnds)
{
    auto* animation = new CountingAnimation(2);
    view->SetAnimation(animation);
    // One step is taken by hand, so steps is 1 before the first tick.
    animation->Step(view);
    view->ScheduleAnimationStep();
    EXPECT_TRUE(view->HasTimer(CGlimraView::kAnimationTimerId));

    // The tick takes step 2, which returns false: the view then stops its animation timer, clears
    // the animation and releases it.
    view->OnTimer(CGlimraView::kAnimationTimerId);
    EXPECT_EQ(animation->steps, 2);
    EXPECT_FALSE(view->HasTimer(CGlimraView::kAnimationTimerId));
    EXPECT_EQ(view->GetAnimation(), nullptr);
    EXPECT_TRUE(animation->released);
    delete animation;
}

TEST_F(MainViewTest, ASlideshowWithTimesOfZeroFlipsPagesAtMostOncePerDisplayRefresh)
{
    CPageList& pages = *view->GetModel()->GetPageList();
    for (CTarnwickPage* page : pages.GetPages())
    {
        auto* viewPage = dynamic_cast<CViewPage*>(page);
        ASSERT_NE(viewPage, nullptr);
        viewPage->SetTransitionTime(0.0);
        viewPage->SetSlideTime(0.0);
    }
    // A timer that fires every millisecond of a simulated second, each step followed
    // by its frame.
    static double now = 100.0;
    CFrameTimer::SetClock([] { return now; });
    ASSERT_NE(StartSlideshow(view, true), nullptr);
    int flips = 0;
    for (int tick = 0; tick < 1000; ++tick)
    {
        now += 0.001;
        const CTarnwickPage* shown = pages.GetSelectedPage();
        // The timer is rescheduled whenever the view stopped it, so that every tick steps the
        // slideshow.
        if (!view->HasTimer(CGlimraView::kAnimationTimerId))
            view->ScheduleAnimationStep();
        view->OnTimer(CGlimraView::kAnimationTimerId);
        // A flip is counted whenever the selected page differs from the one shown before the tick.
        flips += pages.GetSelectedPage() != shown ? 1 : 0;
    }
    // The animation and the clock are reset before the checks, so later code sees the real clock.
    view->SetAnimation(nullptr);
    CFrameTimer::SetClock(nullptr);
    // The bounds, 50 to 61 flips in the simulated second, allow roughly one flip per display
    // refresh, even though every tick could flip a page.
    EXPECT_LE(flips, 61);
    EXPECT_GE(flips, 50);
}

TEST_F(MainViewTest, StandardViewsTurnTheCameraAndRememberThePreviousOnlyWhenItChanged)
{
    frame->SendCommand(ID_VIEW_TOP);
    // Top looks straight down the z axis.
    EXPECT_TRUE(Near(view->GetViewDefinition().GetViewDirection(), CVector3d(0, 0, -1)));
    const CViewDefinition top = view->GetViewDefinition();
    const CViewDefinition saved = view->GetSavedViewDefinition();
    // Choosing the same standard view again leaves the camera as it is and the saved previous
    // camera untouched, since nothing changed.
    frame->SendCommand(ID_VIEW_TOP);
    EXPECT_TRUE(view->GetViewDefinition().IsSameCamera(top));
    EXPECT_TRUE(view->GetSavedViewDefinition().IsSameCamera(saved));

    // Previous twice returns to the first camera.
    frame->SendCommand(ID_VIEW_FRONT);
    // Front changed the camera, so Previous is expected to bring back the top view.
    frame->SendCommand(ID_CAMERA_PREVIOUS);
    EXPECT_TRUE(view->GetViewDefinition().IsSameCamera(top));
    frame->SendCommand(ID_CAMERA_PREVIOUS);
    EXPECT_TRUE(Near(view->GetViewDefinition().GetViewDirection(), CVector3d(0, 1, 0)));
}

TEST_F(MainViewTest, ZoomExtentsBringsTheWholeHouseBackIntoTheView)
{
    // The model has bounds, so the command is enabled.
    EXPECT_TRUE(Update(ID_CAMERA_ZOOM_EXTENTS).IsEnabled());
    CViewDefinition& definition = view->GetViewDefinition();
    const CVector3d direction = definition.GetViewDirection();
    // Far away and off to the side.
    definition.SetEyeTarget(definition.GetEye() + CVector3d(400, 0, 0), definition.GetTarget() + CVector3d(400, 0, 0),
                            definition.GetCamera().GetUp());
    const CViewDefinition away = definition;
    // Zoom extents keeps the direction, saves the moved camera as the previous one, and refits the
    // view.
    frame->SendCommand(ID_CAMERA_ZOOM_EXTENTS);
    EXPECT_TRUE(Near(definition.GetViewDirection(), direction));
    EXPECT_TRUE(view->GetSavedViewDefinition().IsSameCamera(away));
    CBoundingBox3d box;
    view->GetModel()->GetRootComponent()->GetBounds(box, false);
    CPoint3d centre;
    // A false result from ProjectPoint ends the test, since the house's centre must fall in front
    // of the camera.
    ASSERT_TRUE(definition.ProjectPoint(box.GetCentre(), centre));
    // The bounds' centre must land within a quarter of the viewport's width and height of its
    // middle.
    EXPECT_LT(std::abs(centre.x - definition.GetViewportWidth() / 2.0), definition.GetViewportWidth() / 4.0);
    EXPECT_LT(std::abs(centre.y - definition.GetViewportHeight() / 2.0), definition.GetViewportHeight() / 4.0);
}

TEST(IsoDirection, FromStraightDownTheFirstNearestDiagonalWinsAndPerspectiveFlattensIt)
{
    const double third = 1.0 / std::sqrt(3.0);
    // From straight down, the parallel choice is the first nearest diagonal, (-1, 1, -1) scaled to
    // unit length.
    EXPECT_TRUE(Near(CTarnisView::ChooseIsoDirection(CVector3d(0, 0, -1), false), CVector3d(-third, third, -third)));
    // In perspective the same diagonal is flattened to (-2, 2, -1)/3, a z component of -1/3
    // instead of about -0.577.
    EXPECT_TRUE(Near(CTarnisView::ChooseIsoDirection(CVector3d(0, 0, -1), true), CVector3d(-2.0 / 3, 2.0 / 3, -1.0 / 3)));
    // A direction that already lies on a diagonal is returned as that diagonal at unit length.
    EXPECT_TRUE(Near(CTarnisView::ChooseIsoDirection(CVector3d(1, -1, 1), false), CVector3d(third, -third, third)));
}

// Pins a past fault: a new model's mode 3 (drawn as shaded) checked no style at all.
TEST_F(MainViewTest, ModesThreeAndFourCheckTheShadedStyleTheyDrawAs)
{
    // In both modes 3 and 4 the textures flag alone decides which item is checked, textured or
    // shaded, and wireframe is never checked.
    for (const int mode : {3, 4}) {
        Options().SetRenderMode(mode);
        Options().SetDisplayTextures(true);
        EXPECT_TRUE(Update(ID_RENDER_TEXTURED_MENU).IsChecked()) << mode;
        Options().SetDisplayTextures(false);
        EXPECT_TRUE(Update(ID_RENDER_SHADED_MENU).IsChecked()) << mode;
        EXPECT_FALSE(Update(ID_RENDER_WIREFRAME_MENU).IsChecked()) << mode;
    }
}

TEST_F(MainViewTest, ShadedAfterTexturedTurnsTexturesOffAndKeepsTheShadedMode)
{
    // Textured turns textures on, and its menu item is checked.
    frame->SendCommand(ID_RENDER_TEXTURED);
    EXPECT_TRUE(Options().IsDisplayTextures());
    EXPECT_TRUE(Update(ID_RENDER_TEXTURED_MENU).IsChecked());
    // Shaded after textured must give render mode 2 with textures off, so only Shaded is checked.
    frame->SendCommand(ID_RENDER_SHADED);
    EXPECT_EQ(Options().GetRenderMode(), 2);
    EXPECT_FALSE(Options().IsDisplayTextures());
    EXPECT_TRUE(Update(ID_RENDER_SHADED).IsChecked());
    EXPECT_FALSE(Update(ID_RENDER_TEXTURED).IsChecked());
    // The wireframe menu item sets render mode 0; X-ray then turns transparency on and checks its
    // own menu item.
    frame->SendCommand(ID_RENDER_WIREFRAME_MENU);
    EXPECT_EQ(Options().GetRenderMode(), 0);
    frame->SendCommand(ID_RENDER_XRAY);
    EXPECT_TRUE(Options().IsTransparentDisplay());
    EXPECT_TRUE(Update(ID_RENDER_XRAY_MENU).IsChecked());
}

TEST_F(MainViewTest, PerspectiveSwitchesTheProjectionAndMarksTheDocumentModified)
{
    const bool perspective = view->GetViewDefinition().IsPerspective();
    frame->SendCommand(ID_CAMERA_PERSPECTIVE);
    EXPECT_NE(view->GetViewDefinition().IsPerspective(), perspective);
    // A projection change counts as a change to the document.
    EXPECT_TRUE(view->GetGlimraDoc()->IsModified());
    // The selected page keeps the camera when it keeps one; else the model does.
    const auto* page = dynamic_cast<CViewPage*>(view->GetModel()->GetPageList()->GetSelectedPage());
    // The page keeps the camera only when it has the kCamera bit in its property mask; otherwise
    // the model's camera must carry the new projection.
    const bool pageKeepsCamera = page != nullptr && (page->GetPropertyMask() & CViewPage::kCamera) != 0;
    const CCamera& stored = pageKeepsCamera ? page->GetCamera() : view->GetModel()->GetCamera();
    EXPECT_NE(stored.IsPerspective(), perspective);

    // With no page selected, the second toggle must reach the model's own camera and bring back
    // the starting projection.
    view->GetModel()->GetPageList()->SetSelectedPage(nullptr);
    frame->SendCommand(ID_CAMERA_PERSPECTIVE);
    EXPECT_EQ(view->GetModel()->GetCamera().IsPerspective(), perspective);
}

TEST_F(MainViewTest, PageCommandsAreGreyedWithoutPages)
{
    // The sample has pages, so both commands are enabled.
    EXPECT_TRUE(Update(ID_PAGE_NEXT).IsEnabled());
    EXPECT_TRUE(Update(ID_VIEW_SLIDESHOW).IsEnabled());
    // File New gives a model without pages, which greys Next, Previous and the slideshow.
    frame->SendCommand(ID_FILE_NEW);
    EXPECT_FALSE(Update(ID_PAGE_NEXT).IsEnabled());
    EXPECT_FALSE(Update(ID_PAGE_PREVIOUS).IsEnabled());
    EXPECT_FALSE(Update(ID_VIEW_SLIDESHOW).IsEnabled());
}

TEST_F(MainViewTest, NextAndPreviousPageWrapAndShowThePageCamera)
{
    CPageList& pages = *view->GetModel()->GetPageList();
    const CPageTabs& tabs = frame->GetPageTabs();
    // IndexOf gives a negative index when no page is selected.
    const int selected = pages.IndexOf(pages.GetSelectedPage());
    // For a negative index Next is expected to pick page 0; otherwise it wraps modulo the three
    // pages, so from page 2 it goes to 0.
    const int next = selected < 0 ? 0 : (selected + 1) % 3;
    frame->SendCommand(ID_PAGE_NEXT);
    EXPECT_EQ(pages.GetSelectedPage(), pages.GetPage(next));
    EXPECT_EQ(tabs.GetCurrentTab(), next);
    // The page change animates the camera, so the animation is run to its end before the cameras
    // are compared.
    apptest::RunAnimationToEnd(*view);
    const auto* shown = dynamic_cast<CViewPage*>(pages.GetPage(next));
    EXPECT_TRUE(view->GetViewDefinition().GetCamera().IsEqual(shown->GetCamera()));

    frame->SendCommand(ID_PAGE_PREVIOUS);
    // Previous wraps the other way: from page 0 it goes to page 2.
    EXPECT_EQ(pages.GetSelectedPage(), pages.GetPage(next == 0 ? 2 : next - 1));
    while (pages.GetSelectedPage() != pages.GetPage(2))
        frame->SendCommand(ID_PAGE_NEXT);
    // From the last page, Next wraps to page 0, and the page tabs follow the selection.
    frame->SendCommand(ID_PAGE_NEXT);
    EXPECT_EQ(pages.GetSelectedPage(), pages.GetPage(0));
    EXPECT_EQ(tabs.GetCurrentTab(), 0);
}

}  // namespace

TEST_F(MainViewTest, WindowButtonsReachTheActiveToolWithTheAltFlagAndAReleaseWithoutItsPressIsDropped)
{
    std::vector<unsigned> presses;
    // The recorder becomes the active tool under id 1.
    Tools().SelectTool(new CButtonRecorder(presses), 1, true);
    QWidget* window = view->GetWidget();
    // A release with no press before it must not reach the tool.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    // The Alt press reaches the tool as MK_LBUTTON with kAltFlag added.
    QTest::mousePress(window, Qt::LeftButton, Qt::AltModifier, QPoint(20, 20));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(25, 20));
    // The release carries no button flags, only the 0x1000 mark the recorder adds, and the leading
    // stray release is absent.
    const std::vector<unsigned> expected = {MK_LBUTTON | CGlimraView::kAltFlag, 0x1000};
    EXPECT_EQ(presses, expected);
}

TEST_F(MainViewTest, CameraCommandsSelectTheirToolsReplacingEachOtherAndCheckTheirItems)
{
    // Field of view and walk are enabled only in perspective, so the loop starts there.
    UsePerspective(true);
    for (const UINT id : {ID_CAMERA_ORBIT, ID_CAMERA_PAN, ID_CAMERA_ZOOM, ID_CAMERA_ZOOM_WINDOW, ID_CAMERA_LOOK_AROUND,
                          ID_CAMERA_FIELD_OF_VIEW, ID_CAMERA_WALK})
    {
        EXPECT_TRUE(Update(id).IsEnabled()) << id;
        // Each command replaces the tool before it, leaving one tool, whose id is the command id
        // and whose item is checked.
        frame->SendCommand(id);
        EXPECT_EQ(Tools().GetActiveToolId(), static_cast<int>(id));
        EXPECT_EQ(Tools().GetToolCount(), 1);
        EXPECT_TRUE(Update(id).IsChecked()) << id;
    }
    frame->SendCommand(ID_CAMERA_ORBIT);
    // Pane 0 carries the orbit tool's prompt.
    EXPECT_EQ(StatusPane(0), CString("Drag to orbit.  Shift = Pan"));
    // A parallel view greys field of view and walk.
    UsePerspective(false);
    EXPECT_FALSE(Update(ID_CAMERA_FIELD_OF_VIEW).IsEnabled());
    EXPECT_FALSE(Update(ID_CAMERA_WALK).IsEnabled());
    // Exit leaves no active tool at all.
    frame->SendCommand(ID_CAMERA_EXIT);
    EXPECT_EQ(Tools().GetActiveTool(), nullptr);
}

TEST_F(MainViewTest, TheRightButtonOverACameraToolShowsTheCameraMenuWhosePickedItemRunsOnceItClosed)
{
    frame->SendCommand(ID_CAMERA_ORBIT);
    ShownMenu seen;
    PickFromNextMenu(seen, QStringLiteral("&Pan"));
    // The right press opens the menu synchronously. The queued pick runs inside the menu's loop
    // and closes it, so mousePress returns afterwards.
    QTest::mousePress(view->GetWidget(), Qt::RightButton, Qt::NoModifier, QPoint(60, 40));
    ASSERT_TRUE(seen.shown);
    // The picked command has not run yet when the menu closes; only processing further events
    // switches to pan, replacing orbit rather than adding to it.
    EXPECT_EQ(Tools().GetActiveToolId(), static_cast<int>(ID_CAMERA_ORBIT));
    apptest::ProcessEvents();
    EXPECT_EQ(Tools().GetActiveToolId(), static_cast<int>(ID_CAMERA_PAN));
    EXPECT_EQ(Tools().GetToolCount(), 1);

    // Orbit is checked because it was the active tool when the menu opened, and every item is
    // enabled in perspective.
    const std::vector<std::tuple<QString, bool, bool>> expected = {
        {"E&xit", true, false},        {"-", true, false},           {"&Orbit", true, true},
        {"&Pan", true, false},         {"&Look Around", true, false}, {"W&alk", true, false},
        {"&Zoom", true, false},        {"-", true, false},           {"Zoom &Window", true, false},
        {"Zoom &Extents", true, false}};
    EXPECT_EQ(seen.items, expected);

    // A parallel view greys Walk, as the Camera menu does.
    UsePerspective(false);
    ShownMenu parallel;
    // An empty text picks nothing, but the menu is still recorded and closed, so the press
    // returns.
    PickFromNextMenu(parallel, QString());
    QTest::mousePress(view->GetWidget(), Qt::RightButton, Qt::NoModifier, QPoint(60, 40));
    ASSERT_EQ(parallel.items.size(), expected.size());
    // Index 5 is Walk, disabled in the parallel view.
    EXPECT_EQ(parallel.items[5], std::make_tuple(QStringLiteral("W&alk"), false, false));
    // Index 6, Zoom, stays enabled in the parallel view.
    EXPECT_TRUE(std::get<1>(parallel.items[6]));
}

TEST_F(MainViewTest, TheCameraMenuPreferenceDecidesWhetherTheRightButtonOpensTheMenuOrReachesTheTool)
{
    const struct
    {
        int preference;
        bool menu;
        int presses;
    } cases[] = {{1, true, 0}, {0, false, 1}};
    for (const auto& c : cases)
    {
        // A preference of 1 opens the menu on the right button, and 0 passes the press to the tool
        // instead.
        WriteProfileInt(CString("Tools"), CString("CameraContextMenu"), c.preference);
        int presses = 0;
        // The counter is selected under the orbit id, so the view treats it as a camera tool.
        Tools().SelectTool(new CRightPressCounter(presses), ID_CAMERA_ORBIT, true);
        ShownMenu seen;
        // In the case without a menu the queued check finds no popup and records nothing, so
        // seen.shown stays false.
        PickFromNextMenu(seen, QString());
        view->OnRButtonDown(MK_RBUTTON, CPoint{50, 50});
        apptest::ProcessEvents();
        EXPECT_EQ(seen.shown, c.menu) << c.preference;
        EXPECT_EQ(presses, c.presses) << c.preference;
    }
}

TEST_F(MainViewTest, TheMenuKeyOpensTheCameraMenuAtThePointerAndExitLeavesTheTool)
{
    frame->SendCommand(ID_CAMERA_ZOOM);
    // The pointer is moved to a global point inside the view, where the menu opened by the key
    // must appear.
    const QPoint pointer = view->GetWidget()->mapToGlobal(QPoint(70, 50));
    QCursor::setPos(pointer);
    ShownMenu seen;
    PickFromNextMenu(seen, QStringLiteral("E&xit"));
    // The press and the release are both sent; the menu is already up and handled by the time
    // sendEvent returns.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
    QCoreApplication::sendEvent(view->GetWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier);
    QCoreApplication::sendEvent(view->GetWidget(), &release);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.position, pointer);
    apptest::ProcessEvents();
    // Exit runs after the menu closes and leaves no tool.
    EXPECT_EQ(Tools().GetActiveTool(), nullptr);
}

TEST_F(MainViewTest, ALeftDragIntoTheBorderPansUntilAnyButtonOrTheWheelEndsIt)
{
    // x = 0 lies on the view's left edge, inside the border that starts automatic panning during a
    // left drag.
    const CPoint border{0, 100};
    // Ten events, each expected to end the panning: a left release or a new left press or
    // double-click, any right or middle press, release or double-click, or a wheel turn.
    const std::function<void()> enders[] = {
        [this, border] { view->OnLButtonUp(0, border); },
        [this, border] { view->OnLButtonDown(MK_LBUTTON, border); },
        [this, border] { view->OnLButtonDblClk(MK_LBUTTON, border); },
        [this, border] { view->OnRButtonDown(MK_LBUTTON | MK_RBUTTON, border); },
        [this, border] { view->OnRButtonUp(MK_LBUTTON, border); },
        [this, border] { view->OnRButtonDblClk(MK_LBUTTON | MK_RBUTTON, border); },
        [this, border] { view->OnMButtonDown(MK_LBUTTON | MK_MBUTTON, border); },
        [this, border] { view->OnMButtonUp(MK_LBUTTON, border); },
        [this, border] { view->OnMButtonDblClk(MK_LBUTTON | MK_MBUTTON, border); },
        [this] { view->OnMouseWheel(MK_LBUTTON, 120, view->ClientToScreen(CPoint{100, 100})); }};
    // No menu may wait for a pick should a camera tool take the right button.
    WriteProfileInt(CString("Tools"), CString("CameraContextMenu"), 0);
    for (size_t i = 0; i < std::size(enders); ++i)
    {
        view->OnLButtonDown(MK_LBUTTON, CPoint{100, 100});
        const CViewDefinition before = view->GetViewDefinition();
        // Moving into the border both starts panning and already moves the camera.
        view->OnMouseMove(MK_LBUTTON, border);
        ASSERT_TRUE(view->IsAutopanning()) << i;
        EXPECT_FALSE(view->GetViewDefinition().IsSameCamera(before)) << i;
        enders[i]();
        EXPECT_FALSE(view->IsAutopanning()) << i;
        // These three events clear whatever state the ender left, such as a held middle button, a
        // held left button or the recorded position, before the next round.
        view->OnMButtonUp(0, border);
        view->OnLButtonUp(0, CPoint{100, 100});
        view->OnMouseMove(0, CPoint{100, 100});
    }

    // A camera tool's drag moves the camera itself.
    frame->SendCommand(ID_CAMERA_ORBIT);
    view->OnLButtonDown(MK_LBUTTON, CPoint{100, 100});
    view->OnMouseMove(MK_LBUTTON, border);
    EXPECT_FALSE(view->IsAutopanning());
    view->OnLButtonUp(0, border);
}

TEST_F(MainViewTest, TheMiddleButtonOrbitsOverTheActiveToolWhichResumesOnRelease)
{
    frame->SendCommand(ID_CAMERA_PAN);
    const CViewDefinition before = view->GetViewDefinition();
    // The middle press puts a temporary orbit on top of pan, giving two tools, while Pan stays
    // checked in the menu.
    view->OnMButtonDown(MK_MBUTTON, CPoint{100, 100});
    EXPECT_EQ(Tools().GetActiveToolId(), static_cast<int>(ID_CAMERA_ORBIT));
    EXPECT_EQ(Tools().GetToolCount(), 2);
    EXPECT_TRUE(Update(ID_CAMERA_PAN).IsChecked());
    view->OnMouseMove(MK_MBUTTON, CPoint{100, 160});
    EXPECT_FALSE(view->GetViewDefinition().IsSameCamera(before));
    // The release removes the temporary orbit, leaving pan alone again, and the orbit's camera has
    // been written to the model.
    view->OnMButtonUp(0, CPoint{100, 160});
    EXPECT_EQ(Tools().GetActiveToolId(), static_cast<int>(ID_CAMERA_PAN));
    EXPECT_EQ(Tools().GetToolCount(), 1);
    EXPECT_TRUE(view->GetModel()->GetCamera().IsEqual(view->GetViewDefinition().GetCamera()));

    // An orbit the user chose stays when a middle click comes and goes over it.
    frame->SendCommand(ID_CAMERA_ORBIT);
    // Over an orbit chosen by the user the middle button adds nothing. The second release, with no
    // press before it, must also leave that orbit in place.
    view->OnMButtonDown(MK_MBUTTON, CPoint{100, 100});
    view->OnMButtonUp(0, CPoint{100, 100});
    view->OnMButtonUp(0, CPoint{100, 100});
    EXPECT_EQ(Tools().GetActiveToolId(), static_cast<int>(ID_CAMERA_ORBIT));
    EXPECT_EQ(Tools().GetToolCount(), 1);

    // Over the walk it looks around: the eye stays where it stands.
    UsePerspective(true);
    frame->SendCommand(ID_CAMERA_WALK);
    const CPoint3d eye = view->GetViewDefinition().GetEye();
    const CVector3d direction = view->GetViewDefinition().GetViewDirection();
    // Over the walk the middle drag turns the view direction while the eye stays put, and the walk
    // is active again afterwards.
    view->OnMButtonDown(MK_MBUTTON, CPoint{100, 100});
    view->OnMouseMove(MK_MBUTTON, CPoint{160, 100});
    view->OnMButtonUp(0, CPoint{160, 100});
    EXPECT_TRUE(view->GetViewDefinition().GetEye().IsEqual(eye));
    EXPECT_FALSE(view->GetViewDefinition().GetViewDirection().IsEqual(direction));
    EXPECT_EQ(Tools().GetActiveToolId(), static_cast<int>(ID_CAMERA_WALK));
}

TEST_F(MainViewTest, TheFieldOfViewToolTakesTypedFocalLengthsAndAnglesAndShowsThemAsTyped)
{
    UsePerspective(true);
    frame->SendCommand(ID_CAMERA_FIELD_OF_VIEW);
    // The tool activates the value box at once, labelled for field of view.
    EXPECT_TRUE(IsValueBoxActive());
    EXPECT_EQ(StatusPane(ID_INDICATOR_VALUE_LABEL), CString("Field of View"));
    // A value with "mm" is read as a focal length and converted to an angle. The pane then shows
    // it formatted as "50 mm", and the label changes to match.
    Type("50mm");
    view->OnChar(13, 1, false);
    const CCamera& camera = view->GetViewDefinition().GetCamera();
    EXPECT_NEAR(camera.GetFieldOfView(), camera.FocalLengthToFieldOfView(50.0), 1e-9);
    EXPECT_EQ(ValuePane(), CString("50 mm"));
    EXPECT_EQ(StatusPane(ID_INDICATOR_VALUE_LABEL), CString("Focal Length"));

    // A value with "deg" is taken as the angle itself and shown with two decimals.
    Type("35deg");
    view->OnChar(13, 1, false);
    EXPECT_DOUBLE_EQ(view->GetViewDefinition().GetCamera().GetFieldOfView(), 35.0);
    EXPECT_EQ(ValuePane(), CString("35.00 deg."));
    // A plain 500 ends at a field of view of 120.
    Type("500");
    view->OnChar(13, 1, false);
    EXPECT_DOUBLE_EQ(view->GetViewDefinition().GetCamera().GetFieldOfView(), 120.0);
    // Text that is not a number leaves the field of view at the previous 120.
    Type("wide");
    view->OnChar(13, 1, false);
    EXPECT_DOUBLE_EQ(view->GetViewDefinition().GetCamera().GetFieldOfView(), 120.0);
}

TEST_F(MainViewTest, ZoomWindowDrawsItsRectangleIntoTheFrameAndZoomsToItOnRelease)
{
    frame->SendCommand(ID_CAMERA_ZOOM_WINDOW);
    const CViewDefinition before = view->GetViewDefinition();
    // A drag from (40, 30) to (120, 90) puts the rectangle's left edge at x = 40.
    view->OnLButtonDown(MK_LBUTTON, CPoint{40, 30});
    view->OnMouseMove(MK_LBUTTON, CPoint{120, 90});
    view->OnPaint();
    const QImage* shown = view->GetPresentedFrame();
    ASSERT_NE(shown, nullptr);
    // (40, 60) lies on the left edge and (41, 60) just inside it; their red plus green differences
    // must exceed 100.
    const QColor corner = shown->pixelColor(40, 60);
    const QColor inside = shown->pixelColor(41, 60);
    // The outline inverts what lies under it.
    EXPECT_GT(std::abs(corner.red() - inside.red()) + std::abs(corner.green() - inside.green()), 100);

    // The release zooms to the rectangle and ends the zoom-window tool.
    view->OnLButtonUp(0, CPoint{120, 90});
    EXPECT_FALSE(view->GetViewDefinition().IsSameCamera(before));
    EXPECT_EQ(Tools().GetActiveTool(), nullptr);
}

TEST_F(MainViewTest, EscapeDuringAZoomWindowDragLeavesNoOutlineBehind)
{
    // Once the cancelled rectangle stayed in the shown frame until something else drew.
    frame->SendCommand(ID_CAMERA_ZOOM_WINDOW);
    // The clean frame is taken after the tool is chosen and any pending events have run, so it
    // shows no outline.
    view->OnPaint();
    QCoreApplication::processEvents();
    const QImage clean = *view->GetPresentedFrame();
    view->OnLButtonDown(MK_LBUTTON, CPoint{40, 30});
    view->OnMouseMove(MK_LBUTTON, CPoint{120, 90});
    view->OnPaint();
    ASSERT_NE(*view->GetPresentedFrame(), clean);
    // Esc cancels the drag and ends the tool.
    view->OnChar(27, 1, false);
    EXPECT_EQ(Tools().GetActiveTool(), nullptr);
    // The frame the cancel asks for, and no other, takes the outline away.
    for (int turn = 0; turn < 10 && *view->GetPresentedFrame() != clean; ++turn)
        apptest::ProcessEvents();
    EXPECT_EQ(*view->GetPresentedFrame(), clean);
}

TEST_F(MainViewTest, OverASlowFrameTheZoomWindowDragDrawsNoModelFrameUntilRelease)
{
    // The frames the window and the command asked for come first.
    const auto settle = [this] {
        for (int turn = 0, seen = -1; turn < 20 && view->GetFramesDrawn() != seen; ++turn)
        {
            seen = view->GetFramesDrawn();
            apptest::ProcessEvents();
            apptest::ProcessEvents();
        }
    };
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->SendCommand(ID_CAMERA_ZOOM_WINDOW);
    settle();
    ASSERT_NE(view->GetPresentedFrame(), nullptr);
    // The view has found its frames slow: feedback goes over the frame it shows.
    view->RecordFrameTime(0.2);
    view->RecordFrameTime(0.2);
    ASSERT_TRUE(view->IsFastFeedback());
    // The frame the change of feedback asked for.
    settle();
    const int frames = view->GetFramesDrawn();
    const QImage clean = *view->GetPresentedFrame();
    // Compares one pixel of the shown frame with the clean frame taken before the drag.
    const auto changed = [&clean, this](int x, int y) {
        return view->GetPresentedFrame()->pixelColor(x, y) != clean.pixelColor(x, y);
    };
    view->OnLButtonDown(MK_LBUTTON, CPoint{40, 30});
    int previous = 0;
    for (const int x : {80, 100, 120})
    {
        SCOPED_TRACE(x);
        view->OnMouseMove(MK_LBUTTON, CPoint{x, 90});
        QCoreApplication::processEvents();
        // (40, 60) is on the fixed left edge, and (x, 60) on the right edge that follows the
        // pointer.
        EXPECT_TRUE(changed(40, 60));
        EXPECT_TRUE(changed(x, 60));
        // The rectangle of the move before is gone.
        if (previous != 0) {
            // The previous right edge must show the clean frame again, so each move restores the
            // old outline.
            EXPECT_FALSE(changed(previous, 60));
        }
        previous = x;
    }
    // The whole drag is drawn over the shown frame without drawing a new model frame.
    EXPECT_EQ(view->GetFramesDrawn(), frames);
    // The release zooms, and the next paint draws a new model frame.
    view->OnLButtonUp(0, CPoint{120, 90});
    view->OnPaint();
    EXPECT_GT(view->GetFramesDrawn(), frames);

    // Once Escape put the clean frame back only for the next paint, which the slow frame
    // it asked for came to 0.6 s later.
    frame->SendCommand(ID_CAMERA_ZOOM_WINDOW);
    settle();
    view->RecordFrameTime(0.2);
    view->RecordFrameTime(0.2);
    ASSERT_TRUE(view->IsFastFeedback());
    settle();
    const int shown = view->GetFramesDrawn();
    view->OnLButtonDown(MK_LBUTTON, CPoint{40, 30});
    view->OnMouseMove(MK_LBUTTON, CPoint{100, 90});
    QCoreApplication::processEvents();
    const QImage dragged = *view->GetPresentedFrame();
    // The counter starts just before Esc, so it counts only the paints the cancel causes.
    PaintCounter paints(*view->GetWidget());
    view->OnChar(27, 1, false);
    QCoreApplication::processEvents();
    // One event pass after Esc must already have painted.
    EXPECT_GT(paints.count, 0) << "the clean frame is shown at once";
    apptest::ProcessEvents();
    // Esc restores the shown frame without drawing a new model frame, so the outline at (100, 60)
    // is gone.
    EXPECT_EQ(view->GetFramesDrawn(), shown);
    EXPECT_NE(view->GetPresentedFrame()->pixelColor(100, 60), dragged.pixelColor(100, 60));
    view->OnLButtonUp(0, CPoint{100, 90});
}

TEST_F(MainViewTest, ToolButtonClicksQueuedBehindAFrameAreDrawnInOneFrame)
{
    // Once every click on a tool button drew a whole frame before the next click was read.
    frame->ShowWindow(SW_SHOWNORMAL);
    // The command UI is updated so the toolbar actions exist and are enabled before the buttons
    // are searched.
    frame->UpdateCommandUI();
    // The window is shown before the view's first frame, which the next turn draws.
    for (int turn = 0; turn < 10 && view->GetPresentedFrame() == nullptr; ++turn)
        apptest::ProcessEvents();
    QToolButton* button = nullptr;
    // Up to four toolbars are searched for the button bound to the X-ray action.
    for (int bar = 0; bar < 4 && button == nullptr; ++bar)
        button = qobject_cast<QToolButton*>(
            frame->GetToolBar(bar).GetDockableBar()->widgetForAction(frame->GetAction(ID_RENDER_XRAY)));
    ASSERT_NE(button, nullptr);
    const bool xray = Options().IsTransparentDisplay();
    const int frames = view->GetFramesDrawn();
    constexpr int kClicks = 5;
    // Five clicks are sent synchronously, as clicks queued behind one another.
    for (int i = 0; i < kClicks; ++i)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), button->mapToGlobal(QPointF(4, 4)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), button->mapToGlobal(QPointF(4, 4)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &release);
    }
    // No frame is drawn while the clicks are being handled.
    EXPECT_EQ(view->GetFramesDrawn(), frames);
    apptest::ProcessEvents();
    apptest::ProcessEvents();
    // Two event passes draw exactly one frame for all five clicks. Five is odd, so X-ray ends
    // flipped from its start.
    EXPECT_EQ(view->GetFramesDrawn(), frames + 1);
    EXPECT_NE(Options().IsTransparentDisplay(), xray);
}

// Once the Camera menu stayed on the screen over a slow view until the command's whole
// frame was drawn: the frame was drawn in the pass that painted the rest of the window.
TEST_F(MainViewTest, AMenuCommandOverASlowViewShowsTheLastFrameWhereTheMenuWasBeforeItsFrame)
{
    frame->ShowWindow(SW_SHOWNORMAL);
    for (int turn = 0; turn < 10 && view->GetPresentedFrame() == nullptr; ++turn)
        apptest::ProcessEvents();
    // Under a clock that runs a second at each reading the view measures its frames slow;
    // the loop turns until it paints the view no more.
    static double now = 0.0;
    // Every reading of the clock advances it one second, so each frame the view measures comes out
    // slow.
    CFrameTimer::SetClock([] { return now += 1.0; });
    view->Invalidate(false);
    {
        // The counter lives only in this block, so its filter is gone before the counter below is
        // installed; the loop ends once a turn paints nothing new.
        const PaintCounter settling(*view->GetWidget());
        for (int turn = 0, seen = -1; turn < 20 && settling.count != seen; ++turn)
        {
            seen = settling.count;
            apptest::ProcessEvents();
        }
    }
    CFrameTimer::SetClock(nullptr);

    QMenu* camera = nullptr;
    for (QAction* action : frame->GetWindow()->menuBar()->actions())
        if (action->text() == QStringLiteral("&Camera"))
            camera = action->menu();
    ASSERT_NE(camera, nullptr);
    const CVector3d before = view->GetViewDefinition().GetViewDirection();
    ASSERT_FALSE(Near(before, CVector3d(0, 0, -1)));
    // Each paint of the view: the frames drawn before it, and whether the camera had turned.
    std::vector<std::pair<int, bool>> paints;
    PaintCounter counter(*view->GetWidget());
    counter.onPaint = [&] {
        // Each paint records the frame count before it and whether the camera had already turned
        // from its start.
        paints.emplace_back(view->GetFramesDrawn(), !Near(view->GetViewDefinition().GetViewDirection(), before));
    };
    const int frames = view->GetFramesDrawn();
    // The Camera menu opens over the window, and the click on Top closes it and runs the command.
    camera->popup(frame->GetWindow()->mapToGlobal(QPoint(40, 30)));
    QTest::mouseClick(camera, Qt::LeftButton, Qt::NoModifier,
                      camera->actionGeometry(frame->GetAction(ID_VIEW_TOP)).center());
    for (int turn = 0; turn < 10 && view->GetFramesDrawn() == frames; ++turn)
        apptest::ProcessEvents();
    // Exactly one new frame is drawn for the command, and it looks straight down.
    ASSERT_EQ(view->GetFramesDrawn(), frames + 1);
    EXPECT_TRUE(Near(view->GetViewDefinition().GetViewDirection(), CVector3d(0, 0, -1)));
    // The menu's area showed the last frame as it closed, before the command ran; the
    // command's frame came a turn after a paint that showed the last frame again.
    const std::vector<std::pair<int, bool>> expected = {{frames, false}, {frames, true}, {frames, true}};
    EXPECT_EQ(paints, expected);
}

TEST_F(MainViewTest, TipStylesShareTheFirstTipInTheirColoursAndDelaysAndStyleThreeUsesTheSecond)
{
    const struct
    {
        int style;
        int tip;
        COLORREF colour;
        int delay;
    } cases[] = {{0, 1, RGB(255, 0, 0), 0}, {1, 1, RGB(0, 0, 0), 0}, {2, 1, RGB(0, 0, 0), 250}, {3, 2, 0, 250}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        view->ShowTipAt(100, 100, CString("hint"), c.style);
        CTitleTip* tip = view->GetTip(c.tip);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->GetText(), CString("hint"));
        if (c.tip == 1) {
            EXPECT_EQ(tip->GetTextColor(), c.colour);
        }
        EXPECT_EQ(tip->GetShowDelay(), c.delay);
        // Hiding by the style must hide the tip that style used.
        view->HideTip(c.style);
        EXPECT_FALSE(tip->isVisible());
    }
    // A style without a tip shows nothing.
    view->ShowTipAt(100, 100, CString("other"), 4);
    EXPECT_NE(view->GetTip(1)->GetText(), CString("other"));
    EXPECT_NE(view->GetTip(2)->GetText(), CString("other"));
}

TEST_F(MainViewTest, TheViewTellsItsAccelerationResolutionAndExtentsPass)
{
    // The checks go through the IModelView interface, which must give the same acceleration answer
    // as the base GL view.
    IModelView& core = *view;
    EXPECT_EQ(core.IsAccelerated(), view->CBaseGLView::IsAccelerated());
    int x = 0;
    int y = 0;
    core.GetScreenResolution(x, y);
    EXPECT_GT(x, 0);
    EXPECT_GT(y, 0);
    EXPECT_FALSE(core.GetExtentsPass());
    // The extents pass starts off and keeps whatever it is set to.
    core.SetExtentsPass(true);
    EXPECT_TRUE(core.GetExtentsPass());
}

TEST_F(MainViewTest, SavingStoresAPreviewOfTheViewThatTheOpenDialogReadsBack)
{
    frame->SendCommand(ID_VIEW_TOP);
    // Each save draws its own preview of the current view.
    const std::unique_ptr<CDib> top = SavedPreview("top.twk");
    frame->SendCommand(ID_VIEW_FRONT);
    const std::unique_ptr<CDib> front = SavedPreview("front.twk");
    ASSERT_TRUE(top != nullptr && top->HasImage());
    ASSERT_TRUE(front != nullptr && front->HasImage());
    const CRect client = view->GetClientRect();
    // The preview's longer side is the client area's longer side, capped at kPreviewSide.
    EXPECT_EQ(std::max(top->GetWidth(), top->GetHeight()),
              std::min(CGlimraView::kPreviewSide, std::max(client.Width(), client.Height())));
    ASSERT_EQ(top->GetWidth(), front->GetWidth());
    ASSERT_EQ(top->GetHeight(), front->GetHeight());
    int differing = 0;
    // Rows are compared at 4 bytes per pixel; more than a quarter of them must differ between the
    // top and front previews.
    for (int y = 0; y < top->GetHeight(); ++y)
        differing += std::memcmp(top->GetImage()->GetLineArray()[y], front->GetImage()->GetLineArray()[y],
                                 static_cast<std::size_t>(top->GetWidth()) * 4) != 0
                         ? 1
                         : 0;
    EXPECT_GT(differing, top->GetHeight() / 4);

    // A model that keeps its preview is saved with the one it has.
    view->GetModel()->SetRedefineThumbnailOnSave(false);
    frame->SendCommand(ID_VIEW_TOP);
    const std::unique_ptr<CDib> kept = SavedPreview("kept.twk");
    ASSERT_TRUE(kept != nullptr && kept->HasImage());
    // The first row of the kept preview must match the front preview, although the view now shows
    // the top.
    EXPECT_EQ(std::memcmp(kept->GetImage()->GetLineArray()[0], front->GetImage()->GetLineArray()[0],
                          static_cast<std::size_t>(front->GetWidth()) * 4),
              0);
}

// A quit signal in the middle of a save's preview gives the save up: the file and the
// model's preview stay as they were, and nothing is left beside the file.
TEST_F(MainViewTest, AQuitDuringTheSavesPreviewKeepsTheFileAndTheModelsPreview)
{
    // A first save gives the file its bytes and the model its preview.
    ASSERT_NE(SavedPreview("kept.twk"), nullptr);
    const std::filesystem::path path = dataHome / "kept.twk";
    const auto bytes = [&path] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes();
    const CDib* preview = view->GetModel()->GetPreviewImage();
    frame->SendCommand(ID_VIEW_FRONT);
    // The quit request is set before the save, so the save gives up; it is cleared right after so
    // later code runs normally.
    CQuitRequest::Request(SIGTERM);
    const bool saved = view->GetGlimraDoc()->OnSaveDocument(CString::FromUtf8(path.string()));
    CQuitRequest::Clear();
    EXPECT_FALSE(saved);
    // The model's preview is still the same object.
    EXPECT_EQ(view->GetModel()->GetPreviewImage(), preview);
    EXPECT_EQ(bytes(), before);
    // No file with ".saving-" in its name may remain in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(dataHome))
        EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
}

// A preview that passes its frame budget shows only part of the model: the save goes on
// with the preview the model has.
TEST_F(MainViewTest, APreviewCutShortByItsBudgetKeepsTheModelsPreview)
{
    ASSERT_NE(SavedPreview("kept.twk"), nullptr);
    const CDib* preview = view->GetModel()->GetPreviewImage();
    frame->SendCommand(ID_VIEW_FRONT);
    {
        // The frame meter is limited inside this scope, and the save still succeeds.
        const CFrameMeter::CScope meter(1, true);
        EXPECT_TRUE(view->GetGlimraDoc()->OnSaveDocument(CString::FromUtf8((dataHome / "cut.twk").string())));
    }
    // The preview that was cut short is not kept; the model's earlier preview stays.
    EXPECT_EQ(view->GetModel()->GetPreviewImage(), preview);
    // Nor is any other picture of the view passed on in part.
    {
        const CFrameMeter::CScope meter(1, true);
        // Under the same limit RenderToImage gives null rather than a partial image. Outside the
        // scope the same call gives an image again.
        EXPECT_EQ(std::unique_ptr<CDib>(view->RenderToImage(64, 48, 1.0)), nullptr);
    }
    EXPECT_NE(std::unique_ptr<CDib>(view->RenderToImage(64, 48, 1.0)), nullptr);
}

TEST_F(MainViewTest, TheStoredPreviewIsASmoothlyShrunkCopyOfTheView)
{
    // Once it was drawn at its own size: lines, the label and fills kept their screen
    // pixels over a picture a few times smaller, and a stippled fill became a checkerboard.
    view->GetModel()->SetDisplayAxes(false);
    // Paints a fresh frame and saves a preview. It returns the screen, smoothly scaled to the
    // preview's size, together with the preview copied row by row into a QImage.
    const auto screenAndPreview = [this](const char* name) {
        view->Invalidate(false);
        view->OnPaint();
        const QImage screen = view->GetPresentedFrame()->convertToFormat(QImage::Format_RGB32);
        const std::unique_ptr<CDib> dib = SavedPreview(name);
        QImage preview(dib->GetWidth(), dib->GetHeight(), QImage::Format_RGB32);
        for (int y = 0; y < preview.height(); ++y)
            std::memcpy(preview.scanLine(y), dib->GetImage()->GetLineArray()[y],
                        static_cast<std::size_t>(preview.width()) * 4);
        // The preview must be less than half the screen's width, so the comparison really tests
        // shrinking.
        EXPECT_LT(preview.width(), screen.width() / 2);
        return std::pair{screen.scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), preview};
    };
    // The largest difference over the three channels of two pixels.
    const auto difference = [](QRgb a, QRgb b) {
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    };
    // The section plane's fill left out, the preview is the view shrunk.
    Options().ToggleSectionDisplay(CRenderingOptions::kSectionPlanesShown);
    const auto [expected, preview] = screenAndPreview("plain.twk");
    double total = 0.0;
    int far = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
        {
            const int d = difference(preview.pixel(x, y), expected.pixel(x, y));
            total += d;
            far += d > 48 ? 1 : 0;
        }
    const int pixels = preview.width() * preview.height();
    // On average the preview is within 3 levels of the scaled screen, and fewer than 0.5% of its
    // pixels are more than 48 away.
    EXPECT_LT(total / pixels, 3.0);
    EXPECT_LT(far, pixels / 200);
    // Shown, the fill tints the preview evenly: it is no rougher than the view.
    Options().ToggleSectionDisplay(CRenderingOptions::kSectionPlanesShown);
    const auto [shrunk, tinted] = screenAndPreview("tinted.twk");
    // Sums the difference between each pixel and its left neighbour over the whole image.
    const auto roughness = [&difference](const QImage& image) {
        double sum = 0.0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 1; x < image.width(); ++x)
                sum += difference(image.pixel(x, y), image.pixel(x - 1, y));
        return sum;
    };
    // The preview with the fill must stay below 1.5 times the roughness of the smoothly scaled
    // screen.
    EXPECT_LT(roughness(tinted), 1.5 * roughness(shrunk));
}

TEST_F(MainViewTest, TheWalkDrawsACrossAtThePressPointWhileTheButtonIsDown)
{
    UsePerspective(true);
    frame->SendCommand(ID_CAMERA_WALK);
    // Paints before each read, so the pixel comes from the current state.
    const auto pixel = [this](int x, int y) {
        view->OnPaint();
        return view->GetPresentedFrame()->pixelColor(x, y);
    };
    const QColor before = pixel(26, 20);
    // The cross at the press point reaches (26, 20), 6 pixels right of the press, but not (30,
    // 20), 10 pixels right.
    view->OnLButtonDown(MK_LBUTTON, CPoint{20, 20});
    EXPECT_NE(pixel(26, 20), before);
    EXPECT_EQ(pixel(30, 20), before);
    // The rendering options can keep tools from drawing feedback.
    Options().SetDisplayByte(CRenderingOptions::kToolFeedback, false);
    EXPECT_EQ(pixel(26, 20), before);
    Options().SetDisplayByte(CRenderingOptions::kToolFeedback, true);
    // The release removes the cross.
    view->OnLButtonUp(0, CPoint{20, 20});
    EXPECT_EQ(pixel(26, 20), before);
}

// Over the 1M grid the cross came with the walk's first frame, half a second after the press.
TEST_F(MainViewTest, OverASlowViewTheWalkCrossShowsAtThePressOverTheFrameAlreadyShown)
{
    UsePerspective(true);
    frame->SendCommand(ID_CAMERA_WALK);
    view->OnPaint();
    // Two slow frame times switch the view to fast feedback, and the paint after that shows the
    // frame the cross is drawn over.
    view->RecordFrameTime(0.2);
    view->RecordFrameTime(0.2);
    ASSERT_TRUE(view->IsFastFeedback());
    view->OnPaint();
    QCoreApplication::processEvents();
    const int frames = view->GetFramesDrawn();
    const QImage clean = *view->GetPresentedFrame();
    view->OnLButtonDown(MK_LBUTTON, CPoint{20, 20});
    // The press draws the cross over the shown frame without drawing a new model frame.
    EXPECT_EQ(view->GetFramesDrawn(), frames);
    EXPECT_NE(view->GetPresentedFrame()->pixelColor(26, 20), clean.pixelColor(26, 20));
    // The release shows the clean frame at once.
    view->OnLButtonUp(0, CPoint{20, 20});
    EXPECT_EQ(view->GetFramesDrawn(), frames);
    // The release brings back the exact clean frame at once, with no frame drawn.
    EXPECT_EQ(*view->GetPresentedFrame(), clean);
}

// Over the 1M grid only the first walk drag walked: the paint that showed the cross at the
// press answered the frame the walk had asked for, and the walk's steps wait for a frame.
TEST_F(MainViewTest, OverASlowViewEveryDragOfACameraToolMovesTheCameraWhileTheButtonIsHeld)
{
    UsePerspective(true);
    frame->ShowWindow(SW_SHOWNORMAL);
    QWidget* window = view->GetWidget();
    const PaintCounter paints(*window);
    // The bound only ends a wait for what never comes (a drag that does not move): a
    // sanitized frame on a machine busy far beyond its processors takes seconds.
    const auto turnUntil = [](const std::function<bool()>& condition) {
        // Waits at most 60 s while processing events in slices of up to 20 ms, and returns the
        // condition's final value.
        for (QDeadlineTimer deadline(60000); !condition() && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    };
    ASSERT_TRUE(turnUntil([this] { return view->GetPresentedFrame() != nullptr; }));
    // Moves carry no button of their own, while a press or a release names the left button; `held`
    // gives the buttons down after the event.
    const auto send = [window](QEvent::Type type, QPoint point, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, window->mapToGlobal(point), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    };
    const struct
    {
        UINT id;
        const char* name;
    } tools[] = {{ID_CAMERA_WALK, "walk"}, {ID_CAMERA_LOOK_AROUND, "look around"}, {ID_CAMERA_ORBIT, "orbit"},
                 {ID_CAMERA_PAN, "pan"}};
    for (const auto& tool : tools)
    {
        frame->SendCommand(tool.id);
        // Each tool gets two drags, because the second one must move the camera as the first did.
        for (int drag = 0; drag < 2; ++drag)
        {
            SCOPED_TRACE(testing::Message() << tool.name << " drag " << drag);
            // The press comes over a view at rest, as a user's does: a settle still due would
            // ask for a frame of its own and stand in for one the press's paint dropped.
            ASSERT_TRUE(turnUntil([this] { return !view->HasTimer(CGlimraView::kSettleTimerId); }));
            // The frame times are recorded again on every drag, so each press finds the view in
            // fast feedback.
            view->RecordFrameTime(0.2);
            view->RecordFrameTime(0.2);
            ASSERT_TRUE(view->IsFastFeedback());
            const CPoint3d eye = view->GetViewDefinition().GetEye();
            const CVector3d direction = view->GetViewDefinition().GetViewDirection();
            // Counts as moved when the eye shifts by more than 1e-9 or the view direction turns.
            const auto moved = [&] {
                return (view->GetViewDefinition().GetEye() - eye).GetLength() > 1e-9 ||
                       !Near(view->GetViewDefinition().GetViewDirection(), direction);
            };
            const int frames = view->GetFramesDrawn();
            // A hover move first sets the pointer's position before the press.
            send(QEvent::MouseMove, QPoint(100, 100), Qt::NoButton);
            const int paintsBefore = paints.count;
            // The cache key tells whether the press replaced the shown image.
            const qint64 shown = view->GetPresentedFrame()->cacheKey();
            send(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
            // The paint that shows the press's feedback (the walk's cross) comes before the
            // first move, as it does under a user's hand.
            if (view->GetPresentedFrame()->cacheKey() != shown)
            {
                // Only when the press changed the shown image does the test wait for its paint
                // before the first drag move.
                ASSERT_TRUE(turnUntil([&] { return paints.count > paintsBefore; }));
            }
            send(QEvent::MouseMove, QPoint(130, 70), Qt::LeftButton);
            // The button stays down while the loop runs: the camera moves and is drawn.
            const bool drawn = turnUntil([&] { return moved() && view->GetFramesDrawn() >= frames + 2; });
            const bool wasMoved = moved();
            const int framesDrawn = view->GetFramesDrawn() - frames;
            // The release is sent before the check, so a failing drag does not leave the button
            // held for later code.
            send(QEvent::MouseButtonRelease, QPoint(130, 70), Qt::NoButton);
            // The test waits until the release has freed the mouse grab.
            turnUntil([] { return QWidget::mouseGrabber() == nullptr; });
            // Each later drag would wait its whole bound in turn: the first one that fails ends the test.
            ASSERT_TRUE(drawn) << "drag " << drag << " of the " << tool.name << " tool: the camera "
                               << (wasMoved ? "moved" : "did not move") << ", " << framesDrawn << " frames drawn";
        }
    }
}

// A resize sets the viewport at once, the view's and GL's, while the view's context is
// current (the frame buffer is made anew at the next bind).
TEST_F(MainViewTest, AResizeSetsTheViewportAtOnce)
{
    // The view's GL context must be current, so that the viewport read below comes from it.
    ASSERT_NE(view->MakeCurrent(), 0);
    // OnSize must set the GL viewport and the view definition's viewport to 321 by 123 at once,
    // without waiting for a frame.
    view->OnSize(321, 123);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 321);
    EXPECT_EQ(viewport[3], 123);
    EXPECT_EQ(view->GetViewDefinition().GetViewportWidth(), 321);
    EXPECT_EQ(view->GetViewDefinition().GetViewportHeight(), 123);
}
