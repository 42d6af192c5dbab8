/*
 * Tests for CViewPage: reading each record version from 0 to 9, keeping and repairing stored
 * times, the shadow and section plane variants, round trips in three save formats, clearing mask
 * bits for missing parts, dropping references to unowned entities after a read, transitions,
 * cloning, reacting to erase and clear notifications, and activating a page onto a model.
 * VersionRecord builds a record for one version; Owners holds a section plane and two layers and
 * writes them ahead of the page so that the page's references resolve on reading; FillPage sets
 * every part. Tests that activate pages or take state from a model work on a current model through
 * entitytest::CurrentModel.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "annotations/sectionplane.h"
#include "document/classregistration.h"
#include "document/component.h"
#include "document/tarnwickmodel.h"
#include "document/layer.h"
#include "document/layermanager.h"
#include "document/pagelist.h"
#include "document/pageoptions.h"
#include "document/slideshowoptions.h"
#include "document/renderingoptions.h"
#include "document/shadowinfo.h"
#include "document/tarniscs.h"
#include "document/readleftovers.h"
#include "document/viewpage.h"
#include "foundation/unitvector3d.h"
#include "model/undomanager.h"
#include "model/undosuspender.h"
#include "model/validitylog.h"
#include "platform/archive.h"
#include "tests/document/pagetestsupport.h"

using pagetest::Bytes;
using pagetest::FormatVersions;
using pagetest::Load;
using pagetest::PageStart;
using pagetest::RecordBuilder;
using pagetest::Store;

namespace {

// The camera plus the three lists; VersionRecord writes a camera for the first and an empty list
// for each of the others.
constexpr std::int32_t kListedParts = CViewPage::kCamera | CViewPage::kHiddenElements |
                                      CViewPage::kVisibleLayers | CViewPage::kSectionPlanes;

CCamera SideCamera()
{
    CCamera camera;
    // The eye at (0, −50, 10) looks at (0, 0, 10), a direction of (0, 1, 0), with Z up and a 40
    // degree field of view.
    camera.SetView({0, -50, 10}, {0, 0, 10}, {0, 0, 1}, 1.0, 900.0, true, 40.0, 100.0);
    return camera;
}

// The same eye and direction: the old camera form keeps no target.
bool SameView(const CCamera& a, const CCamera& b)
{
    const CUnitVector3d da = a.GetDirection();
    const CUnitVector3d db = b.GetDirection();
    // The unit directions are compared through their components as points.
    return a.GetEye() == b.GetEye() && CPoint3d(da.x, da.y, da.z) == CPoint3d(db.x, db.y, db.z);
}

// A page record of the version with the camera and empty lists, the page left out of
// animations, the second switch off, and 2.5 and 4 seconds where the version has them.
Bytes VersionRecord(int version, double transitionTime = 2.5, double slideTime = 4.0)
{
    // The base page record with the name "scene" and tooltip "tip".
    RecordBuilder record = PageStart("scene", "tip");
    record.Int(kListedParts);
    CCamera camera = SideCamera();
    record.Append(Store([&](CArchive& ar) {
        // Records before version 7 use the camera's old form, which has no target, so the tests
        // compare only eye and direction.
        if (version < 7) {
            camera.WriteOldForm(ar);
        } else {
            ar.WriteObject(&camera);
        }
    }));
    // Count of hidden elements, here zero.
    record.Int(0);
    // The visible layer list first appears in version 1.
    if (version >= 1) {
        record.Int(0);
    }
    // Version 4 holds exactly one section plane reference, written null here; from version 5 on
    // the planes are a counted list.
    if (version == 4) {
        record.Null();
    } else if (version >= 5) {
        record.Int(0);
    }
    // From version 3 the page stores whether it takes part in animations; older pages read as
    // included.
    if (version >= 3) {
        record.Bool(false);
    }
    // From version 6 the second switch is stored; older pages read it as on.
    if (version >= 6) {
        record.Bool(false);
    }
    // Own times first appear in versions 8 and 9; an older page reads −1, meaning it has none of
    // its own.
    if (version >= 8) {
        record.Double(transitionTime);
    }
    if (version >= 9) {
        record.Double(slideTime);
    }
    return record.Get();
}

class ViewPageTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterModelClasses(); }
};

// A section plane in a component and two layers in a manager, as a model holds them,
// written ahead of the page so that the page refers back to them.
class Owners
{
public:
    Owners()
    {
        plane = new CSectionPlane(CPlane3d(0, 1, 0, -2));
        component->Add(plane);
        shown = layers->AddLayer("shown");
        marked = layers->AddLayer("marked");
        // Only this layer carries the page-hidden flag, which is what the oldest format keeps, so
        // only it survives a kSaveFormat3000 round trip.
        marked->SetPageFlags(CLayer::kPageHidden);
    }
    ~Owners()
    {
        // Erasing without recording lets the owners free their entities without leaving undo
        // operations behind.
        const CUndoSuspender suspender;
        component->Erase();
        layers->Erase();
    }
    Owners(const Owners&) = delete;
    Owners& operator=(const Owners&) = delete;

    void Write(CArchive& ar, CViewPage& page) const
    {
        // The owned entities are written before the page, so the page's references to them become
        // back references to objects already in the archive.
        ar.WriteObject(plane);
        ar.WriteObject(shown);
        ar.WriteObject(marked);
        page.Serialize(ar);
    }
    void Read(CArchive& ar, CViewPage& page)
    {
        // Read must take the objects in the same order that Write put them.
        plane = ReadSectionPlane(ar);
        component->Add(plane);
        {
            // The layers read take the names of those made for writing, which go.
            const CUndoSuspender suspender;
            layers->RemoveAll();
        }
        // Pointers to the members let each read layer replace shown and then marked, in write
        // order.
        for (CLayer** layer : {&shown, &marked}) {
            ArchiveReadLayer(ar, *layer);
            layers->Add(*layer);
        }
        page.Serialize(ar);
    }

    CComponent* component = new CComponent;
    CLayerManager* layers = new CLayerManager;
    CSectionPlane* plane;
    CLayer* shown;
    CLayer* marked;
};

// A page with every part set, the owners' entities listed.
void FillPage(CViewPage& page, Owners& owners)
{
    // Every part gets a value that the tests can tell from a default: render mode 1, shadows on,
    // axes with origin (1, 2, 3) and hidden, the plane both hidden and a section plane, both
    // layers listed, and times of 0.5 and 3.0.
    page.SetCamera(SideCamera());
    CRenderingOptions options;
    options.SetRenderMode(1);
    page.SetRenderingOptions(options);
    CShadowInfo shadow;
    // Set quietly, so no shadow notification is posted while the page is being filled.
    shadow.SetDisplayShadowsQuiet(true);
    page.SetShadowInfo(shadow);
    CTarnisCS axes;
    axes.SetAxes({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    page.SetAxes(axes, false);
    page.AddHiddenElement(owners.plane);
    page.AddVisibleLayer(owners.shown);
    page.AddVisibleLayer(owners.marked);
    page.AddSectionPlane(owners.plane);
    page.SetIncludedInAnimation(false);
    page.SetTransitionTime(0.5);
    page.SetSlideTime(3.0);
}

}  // namespace

TEST_F(ViewPageTest, EachRecordVersionReadsItsFieldsAndDefaultsTheRest)
{
    for (int version = 0; version <= 9; ++version) {
        CViewPage page;
        // Makes the archive declare this schema version for CViewPage during the read.
        const FormatVersions versions(kSaveFormat5000, "CViewPage", version);
        Load(VersionRecord(version), [&](CArchive& ar) {
            page.Serialize(ar);
            // No bytes left over shows that the reader took exactly the fields written for this
            // version.
            EXPECT_EQ(ar.GetRemainingBytes(), 0u) << version;
        });
        EXPECT_EQ(page.GetName(), CString("scene"));
        EXPECT_EQ(page.GetTooltipText(), CString("tip"));
        EXPECT_EQ(page.GetPropertyMask(), kListedParts);
        EXPECT_TRUE(SameView(page.GetCamera(), SideCamera())) << version;
        // Version 4's single null plane reference still counts as one entry.
        EXPECT_EQ(page.GetSectionPlanes().size(), version == 4 ? 1u : 0u) << version;
        // Pages older than version 3 count as included, and pages older than version 6 have the
        // second switch on.
        EXPECT_EQ(page.IsIncludedInAnimation(), version < 3) << version;
        EXPECT_EQ(page.GetSecondPageSwitch(), version < 6) << version;
        EXPECT_EQ(page.GetOwnTransitionTime(), version >= 8 ? 2.5 : -1.0) << version;
        EXPECT_EQ(page.GetOwnSlideTime(), version >= 9 ? 4.0 : -1.0) << version;
    }
}

TEST_F(ViewPageTest, AVersionSevenPageUsesThePageOptionsTransitionTime)
{
    CViewPage page;
    const FormatVersions versions(kSaveFormat5000, "CViewPage", 7);
    Load(VersionRecord(7), [&](CArchive& ar) { page.Serialize(ar); });
    // A version 7 page has no own times, so both come from the options defaults: 1.5 for the
    // transition and 1.0 for the slide.
    EXPECT_EQ(page.GetTransitionTime(), 1.5);
    EXPECT_EQ(page.GetSlideTime(), 1.0);
}

// Finite times, however large, zero or negative, are kept as stored; a time that is not finite
// becomes −1, meaning none of its own.
TEST_F(ViewPageTest, StoredTimesAreKeptExactlyAndOnlyTimesThatAreNotFiniteAreRepaired)
{
    // Regression: times were once cut to two and ten minutes when read, so saving the model
    // again lost the times its author stored. A NaN time once stopped the slideshow for good.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct
    {
        double transition;
        double slide;
        double ownTransition;  // what the page keeps (negative: none of its own)
        double ownSlide;
    } cases[] = {{1800.0, 3600.0, 1800.0, 3600.0}, {1e300, 0.0, 1e300, 0.0}, {-0.5, 2.0, -0.5, 2.0},
                 {kNaN, kInf, -1.0, -1.0},         {-kInf, kNaN, -1.0, -1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transition);
        const FormatVersions versions(kSaveFormat5000, "CViewPage", 9);
        CViewPage page;
        Load(VersionRecord(9, c.transition, c.slide), [&](CArchive& ar) { page.Serialize(ar); });
        CViewPage again;
        // Written and read a second time, so the kept value must also survive a save.
        Load(Store([&](CArchive& ar) { page.Serialize(ar); }), [&](CArchive& ar) { again.Serialize(ar); });
        for (const CViewPage* read : {&page, &again}) {
            EXPECT_EQ(read->GetOwnTransitionTime(), c.ownTransition);
            EXPECT_EQ(read->GetOwnSlideTime(), c.ownSlide);
        }
        // The setters apply the same rule as reading.
        CViewPage set;
        set.SetTransitionTime(c.transition);
        set.SetSlideTime(c.slide);
        EXPECT_EQ(set.GetOwnTransitionTime(), c.ownTransition);
        EXPECT_EQ(set.GetOwnSlideTime(), c.ownSlide);
    }
}

// Non-finite stored values give the defaults of 1.5 and 1.0; a stored −3 gives a transition time
// of 0 but leaves the slide time at −3; 3600 passes through unchanged.
TEST_F(ViewPageTest, OptionTimesFallBackOnTheirDefaultsWhenNotFiniteAndOnlyTheSlideTimeStaysNegative)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double stored;
        double transition;
        double slide;
    } cases[] = {{kNaN, 1.5, 1.0}, {-std::numeric_limits<double>::infinity(), 1.5, 1.0}, {-3.0, 0.0, -3.0},
                 {3600.0, 3600.0, 3600.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CPageOptions pageOptions;
        CSlideshowOptions slideOptions;
        orvell::utils::CTypedValue value;
        value.SetDouble(c.stored);
        ASSERT_TRUE(pageOptions.SetValue(CString("TransitionTime"), value));
        ASSERT_TRUE(slideOptions.SetValue(CString("SlideTime"), value));
        EXPECT_EQ(pageOptions.GetTransitionTime(), c.transition);
        EXPECT_EQ(slideOptions.GetSlideTime(), c.slide);
    }
}

TEST_F(ViewPageTest, AVersionFourPageHoldsItsOneSectionPlaneEvenWhenNull)
{
    CViewPage page;
    const FormatVersions versions(kSaveFormat5000, "CViewPage", 4);
    Load(VersionRecord(4), [&](CArchive& ar) { page.Serialize(ar); });
    ASSERT_EQ(page.GetSectionPlanes().size(), 1u);
    // The one plane is null, and that makes the page fail the check with kValidityBroken.
    EXPECT_EQ(page.GetSectionPlanes()[0], nullptr);
    const CValidityCheckScope checking;
    EXPECT_EQ(page.CheckValidity(kValidityModeCheck, nullptr), kValidityBroken);
}

TEST_F(ViewPageTest, AShadowRecordOfVersionTwoOnCarriesTheDisplaySwitch)
{
    CShadowInfo shadow;
    const Bytes shadowRecord = Store([&](CArchive& ar) { shadow.Serialize(ar); });
    for (int version : {1, 2}) {
        RecordBuilder record = PageStart("sun");
        // A version 1 record ends with the shadow record; version 2 adds the display switch after
        // it.
        record.Int(CViewPage::kShadowSettings).Append(shadowRecord);
        if (version >= 2) {
            record.Bool(true);
        }
        CViewPage page;
        const FormatVersions versions(kSaveFormat5000, "CViewPage", version);
        Load(record.Get(), [&](CArchive& ar) {
            page.Serialize(ar);
            EXPECT_EQ(ar.GetRemainingBytes(), 0u);
        });
        ASSERT_NE(page.GetShadowInfo(), nullptr);
        // Version 1 carries no switch, so shadows read as not displayed even though the page has
        // shadow settings.
        EXPECT_EQ(page.GetShadowInfo()->IsDisplayShadows(), version >= 2);
    }
}

TEST_F(ViewPageTest, AWrittenPageReadsBackEqualAndWritesTheSameBytesInEveryFormat)
{
    for (int format : {kSaveFormat5000, kSaveFormat4000, kSaveFormat3000}) {
        Owners owners;
        CViewPage page("plan", "from above", CViewPage::kAllProperties);
        FillPage(page, owners);
        // The owners are written first so that the page's references point back to them.
        const Bytes bytes = Store([&](CArchive& ar) { owners.Write(ar, page); }, format);
        Owners readOwners;
        CViewPage read;
        {
            const FormatVersions versions(format);
            Load(bytes, [&](CArchive& ar) { readOwners.Read(ar, read); });
        }
        EXPECT_TRUE(SameView(read.GetCamera(), page.GetCamera())) << format;
        ASSERT_NE(read.GetRenderingOptions(), nullptr);
        EXPECT_EQ(read.GetRenderingOptions()->GetRenderMode(), 1);
        ASSERT_NE(read.GetShadowInfo(), nullptr);
        EXPECT_TRUE(read.GetShadowInfo()->IsDisplayShadows());
        ASSERT_NE(read.GetAxes(), nullptr);
        EXPECT_EQ(read.GetAxes()->GetOrigin(), CPoint3d(1, 2, 3));
        EXPECT_FALSE(read.IsAxesDisplayed());
        EXPECT_TRUE(read.IsHiddenOnPage(readOwners.plane));
        ASSERT_EQ(read.GetSectionPlanes().size(), 1u);
        EXPECT_EQ(read.GetSectionPlanes()[0], readOwners.plane);
        // The oldest format keeps only the layers stored as hidden for pages.
        EXPECT_EQ(read.GetVisibleLayers().size(), format == kSaveFormat3000 ? 1u : 2u) << format;
        EXPECT_EQ(read.GetVisibleLayers().back(), readOwners.marked);
        // The tab text is the page name in parentheses.
        EXPECT_EQ(read.GetTabText(), CString("(plan)"));
        // The oldest format stores no own transition time, so the 0.5 reads back as −1.
        EXPECT_EQ(read.GetOwnTransitionTime(), format == kSaveFormat3000 ? -1.0 : 0.5);
        // The oldest layer record has no page flags: the model would give them back.
        readOwners.marked->SetPageFlags(CLayer::kPageHidden);
        // The second write must reproduce the first write's bytes in each format.
        EXPECT_EQ(Store([&](CArchive& ar) { readOwners.Write(ar, read); }, format), bytes) << format;
    }
}

TEST_F(ViewPageTest, SavingClearsTheBitsOfPartsThePageDoesNotHave)
{
    // The mask asks for rendering, shadow and axes settings, but the page holds none of them.
    CViewPage page("bare", "", CViewPage::kRenderingOptions | CViewPage::kShadowSettings | CViewPage::kAxes);
    const Bytes bytes = Store([&](CArchive& ar) { page.Serialize(ar); });
    // Serialize clears those bits, so the mask drops to zero.
    EXPECT_EQ(page.GetPropertyMask(), 0);
    CTarnwickPage plain("bare", "");
    RecordBuilder expected;
    expected.Append(Store([&](CArchive& ar) { plain.Serialize(ar); }));
    // Expected record: the base page, a zero mask, the animation and second switches both true,
    // and −1 for both times.
    expected.Int(0).Bool(true).Bool(true).Double(-1.0).Double(-1.0);
    EXPECT_EQ(bytes, expected.Get());
}

TEST_F(ViewPageTest, EntitiesThatBelongToNothingAreLeftOutOnceTheReadIsDone)
{
    // Regression: a page used to keep elements, layers and planes that no component or
    // layer manager held, which nothing would ever free. A later record may still take
    // them up, so the page leaves them out only once every record is read.
    CSectionPlane loose;
    CLayer looseLayer;
    CViewPage page("loose", "", kListedParts);
    // Both loose entities live on the stack and belong to no component or layer manager.
    page.AddHiddenElement(&loose);
    page.AddVisibleLayer(&looseLayer);
    page.AddSectionPlane(&loose);
    const Bytes bytes = Store([&](CArchive& ar) { page.Serialize(ar); });
    CViewPage read;
    const FormatVersions versions(kSaveFormat5000);
    Load(bytes, [&](CArchive& ar) {
        read.Serialize(ar);
        // Straight after the page's own read, the reference is still listed, because a later
        // record could still take it up.
        EXPECT_EQ(read.GetHiddenElements().size(), 1u);
        // As a model's read ends: what its references made goes, then the page settles
        // against what stays, here nothing.
        EXPECT_EQ(CReadLeftovers(ar, {}, {}).Drop(), 1u);
        // The predicate keeps only entities the archive will not delete; the page drops its three
        // entries, one hidden element, one layer and one section plane.
        EXPECT_EQ(read.SettleAfterRead([&ar](const CEntity* entity) { return !ar.WillDelete(entity); }), 3u);
    });
    EXPECT_TRUE(read.GetHiddenElements().empty());
    EXPECT_TRUE(read.GetVisibleLayers().empty());
    EXPECT_TRUE(read.GetSectionPlanes().empty());
}

TEST_F(ViewPageTest, ATransitionNeedsTheCameraShadowsOrPlanesAndATimeAwayFromZero)
{
    struct Case
    {
        std::int32_t mask;
        double time;
        bool expected;
    };
    // A negative time counts, 0.0005 is too close to zero, and rendering plus axes alone do not
    // make a transition even with a time of 2.
    for (const Case& c : {Case{CViewPage::kCamera, -1.0, true}, Case{CViewPage::kShadowSettings, 2.0, true},
                          Case{CViewPage::kSectionPlanes, -0.5, true}, Case{CViewPage::kCamera, 0.0005, false},
                          Case{CViewPage::kRenderingOptions | CViewPage::kAxes, 2.0, false}}) {
        CViewPage page("t", "", c.mask);
        page.SetTransitionTime(c.time);
        EXPECT_EQ(page.HasTransition(), c.expected) << c.mask << " " << c.time;
        // With null arguments no transition object is made, whatever the mask.
        EXPECT_EQ(page.CreateTransition(nullptr, nullptr), nullptr);
    }
}

TEST_F(ViewPageTest, ACopyOwnsCopiesOfTheSettingsAndDoesNotListen)
{
    Owners owners;
    CViewPage page("p", "", CViewPage::kAllProperties);
    FillPage(page, owners);
    const std::unique_ptr<CEntity> copy(page.Clone());
    const auto& copied = dynamic_cast<CViewPage&>(*copy);
    // The clone holds its own copies of the settings objects but lists the same entities.
    EXPECT_NE(copied.GetRenderingOptions(), page.GetRenderingOptions());
    EXPECT_EQ(copied.GetRenderingOptions()->GetRenderMode(), 1);
    EXPECT_NE(copied.GetAxes(), page.GetAxes());
    EXPECT_EQ(copied.GetHiddenElements(), page.GetHiddenElements());
    EXPECT_TRUE(page.IsAttached());
    // Only the original listens for model changes.
    EXPECT_FALSE(copied.IsAttached());
}

TEST_F(ViewPageTest, ErasedEntitiesLeaveAnAttachedPageAndAClearedModelEmptiesIt)
{
    entitytest::CurrentModel current;
    CTarnwickModel& model = current.Get();
    Owners owners;
    auto* list = new CPageList(&model);
    auto* page = new CViewPage("p", "", CViewPage::kAllProperties);
    FillPage(*page, owners);
    list->AddPage(page, -1);
    // Adding the page to a model's page list makes it listen to the model.
    EXPECT_TRUE(page->IsListening());
    // Erasing the plane removes it from both the hidden list and the section plane list; erasing
    // the shown layer leaves only the marked one.
    model.GetUndoManager()->NotifyListeners(kDBErased, owners.plane);
    model.GetUndoManager()->NotifyListeners(kDBErased, owners.shown);
    EXPECT_TRUE(page->GetHiddenElements().empty());
    EXPECT_TRUE(page->GetSectionPlanes().empty());
    EXPECT_EQ(page->GetVisibleLayers().size(), 1u);
    // Clearing the model empties the remaining layer list.
    model.GetUndoManager()->NotifyModelCleared(&model);
    EXPECT_TRUE(page->GetVisibleLayers().empty());
    list->Erase();
}

TEST_F(ViewPageTest, ActivatingOnlyHiddenElementsLeavesTheRestOfTheModelAlone)
{
    entitytest::CurrentModel current;
    CTarnwickModel& model = current.Get();
    auto* before = new documenttest::CProbeElement;
    auto* after = new documenttest::CProbeElement;
    model.GetRootComponent()->Add(before);
    model.GetRootComponent()->Add(after);
    before->SetHidden(true);
    auto* list = new CPageList(&model);
    auto* page = new CViewPage("hide", "", CViewPage::kHiddenElements | CViewPage::kAxes);
    list->AddPage(page, -1);
    page->SetAxes(CTarnisCS(), false);
    // Only the hidden elements are taken, so the page lists before, the one element hidden at that
    // moment.
    page->CopyFromModel(model, CViewPage::kHiddenElements, false);
    EXPECT_TRUE(page->IsHiddenOnPage(before));
    before->SetHidden(false);
    after->SetHidden(true);
    // The mask is cut to hidden elements alone, so activating leaves the axes switch as it is.
    page->SetPropertyMask(CViewPage::kHiddenElements);
    // Each element's hidden flag is set from the page's list: before is hidden again and after is
    // shown, because after is not listed.
    page->Activate();
    EXPECT_TRUE(before->IsHiddenFlagSet());
    EXPECT_FALSE(after->IsHiddenFlagSet());
    EXPECT_TRUE(model.IsDisplayAxes());
    list->Erase();
}

TEST_F(ViewPageTest, APageTakenFromTheModelGivesItsStateBackWhenActivated)
{
    entitytest::CurrentModel current;
    CTarnwickModel& model = current.Get();
    auto* plane = new CSectionPlane(CPlane3d(1, 0, 0, 0));
    model.GetRootComponent()->Add(plane);
    model.GetRootComponent()->SetActiveSectionPlane(plane);
    model.SetCamera(SideCamera());
    model.GetRenderingOptions()->SetRenderMode(0);
    model.GetShadowInfo()->SetDisplayShadowsQuiet(true);
    model.SetDisplayAxes(false);
    // Shown and hidden layers, with and without the page state stored in them.
    CLayerManager& layers = *model.GetLayerManager();
    std::vector<std::pair<CLayer*, bool>> layerStates;
    // Four layers: with and without the page-hidden flag, each both shown and hidden, with their
    // states kept for comparison.
    for (const std::uint32_t flags : {0u, CLayer::kPageHidden}) {
        for (const bool hidden : {false, true}) {
            CLayer* layer = layers.AddLayer(CString(std::to_string(layerStates.size())));
            ASSERT_NE(layer, nullptr);
            layer->SetPageFlags(flags);
            layers.SetLayerHidden(layer, hidden);
            layerStates.emplace_back(layer, hidden);
        }
    }
    auto* page = new CViewPage("all", "", CViewPage::kAllProperties);
    model.GetPageList()->AddPage(page, -1);
    // Takes every part of the model's state into the page.
    page->CopyFromModel(model, CViewPage::kAllProperties, false);

    // Each part is then changed, and every layer's hidden state is flipped, so that activation has
    // to restore all of them.
    model.ResetCamera();
    model.GetRenderingOptions()->SetRenderMode(3);
    model.GetShadowInfo()->SetDisplayShadowsQuiet(false);
    model.SetDisplayAxes(true);
    model.GetRootComponent()->SetActiveSectionPlane(nullptr);
    for (const auto& [layer, hidden] : layerStates) {
        layers.SetLayerHidden(layer, !hidden);
    }
    page->Activate();
    // Once pinned a fault: a layer without the stored page state came back the other way
    // round, so saving and applying the display hid every shown layer.
    for (const auto& [layer, hidden] : layerStates) {
        // Each layer comes back to the hidden state it had when the page was taken, whatever its
        // page flag.
        EXPECT_EQ(layer->IsHidden(), hidden) << layer->GetPageFlags();
    }

    EXPECT_TRUE(model.GetCamera().IsEqual(SideCamera()));
    EXPECT_EQ(model.GetRenderingOptions()->GetRenderMode(), 0);
    EXPECT_TRUE(model.GetShadowInfo()->IsDisplayShadows());
    EXPECT_FALSE(model.IsDisplayAxes());
    EXPECT_EQ(model.GetRootComponent()->GetActiveSectionPlane(), plane);
    // The only page in the list has index 0.
    EXPECT_EQ(page->GetIndex(), 0);
}
