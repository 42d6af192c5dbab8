/*
 * Keeps one model's members alive from construction to destruction, and tracks which model is
 * current through a file-level global that CurrentModelScope saves and restores around work done
 * for a model. The constructor builds the members through CreateMembers with this model current.
 * Clear empties the entities and settings but keeps the members for the next read. The destructor
 * tears the members down through DeleteMembers: named elements go before the root component, and
 * named faces and edges go after it. The active instance path chooses the component that gets new
 * entities and section filters, and ForgetObjects detaches a failed read's objects from every
 * container without erasing them.
 */
#include "document/tarnwickmodel.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "annotations/dimensionstyle.h"
#include "annotations/sectionplane.h"
#include "annotations/textstyle.h"
#include "annotations/watermark.h"
#include "document/component.h"
#include "document/componentbehavior.h"
#include "document/componentcs.h"
#include "document/componentdefinition.h"
#include "document/componentinstance.h"
#include "document/definitionlist.h"
#include "document/dib.h"
#include "document/drawingwork.h"
#include "document/removalbatch.h"
#include "document/fontmanager.h"
#include "document/layer.h"
#include "document/layermanager.h"
#include "document/material.h"
#include "document/materialmanager.h"
#include "document/modelpages.h"
#include "document/optionsmanager.h"
#include "document/renderingoptions.h"
#include "document/shadowinfo.h"
#include "document/tarniscs.h"
#include "drawapi/drawingbase.h"
#include "foundation/modelid.h"
#include "foundation/notificationcenter.h"
#include "foundation/typedvalue.h"
#include "model/backreferencemap.h"
#include "model/relationshipmap.h"
#include "model/undomanager.h"
#include "model/undosuspender.h"
#include "model/validitylog.h"
#include "model/vertex.h"
#include "model/wholemodelrelease.h"
#include "platform/heaptrim.h"
#include "platform/quitrequest.h"

// Registers the class with the serial machinery at schema 12, marked versionable.
IMPLEMENT_SERIAL(CTarnwickModel, CObject, VERSIONABLE_SCHEMA | 12)

namespace {

// The model GetCurrentModel returns. It is written by SetCurrentModel, and the destructor clears
// it when it names the model being destroyed.
CTarnwickModel* g_currentModel = nullptr;

// The fonts of an emptied model's texts went with them; kept, they would be saved with the
// next file, which never named them. The styles' fonts stay: they are the new model's own
// until a read replaces them.
void EraseFontsTheStylesDoNotHold(CFontManager* fonts, const CEntity* textFont, const CEntity* dimensionFont)
{
    // A model without a font manager has nothing to erase.
    if (fonts == nullptr) {
        return;
    }
    // Fonts are collected first and removed after, so removals do not shift the index walk over
    // the manager. Null entries and the two style fonts are skipped: with fonts A, B and C where
    // the text style holds B, only A and C are erased.
    std::vector<CEntity*> unheld;
    for (int i = 0; i < fonts->GetCount(); ++i) {
        CEntity* font = fonts->GetAt(i);
        if (font != nullptr && font != textFont && font != dimensionFont) {
            unheld.push_back(font);
        }
    }
    for (CEntity* font : unheld) {
        // A font is erased only when the manager gave it up, so one that Remove refuses stays
        // alive.
        if (fonts->Remove(font)) {
            font->Erase();
        }
    }
}
// The entities the root component takes before its list first grows.
constexpr std::size_t kRootRoom = 1024;

// Messages of the model-level check for a member the model lacks.
enum ModelCheckMessage : int
{
    kMsgNoLayerManager = 21889,
    kMsgNoMaterialManager = 21890,
    kMsgNoRenderingOptions = 21892,
    kMsgNoShadowInfo = 21893,
    kMsgNoDrawingAxes = 21894,
    kMsgNoRootComponent = 21895,
    kMsgNoFontManager = 21905
};

// The set must be sorted by pointer value for std::binary_search. Null is never a member, even
// when the set holds a null.
bool IsIn(const std::vector<CObject*>& sorted, const CObject* object)
{
    return object != nullptr && std::binary_search(sorted.begin(), sorted.end(), object);
}

// Removes, without erasing, every element of the container that is in the set.
void ForgetIn(IEntityContainer* container, const std::vector<CObject*>& sorted)
{
    if (container == nullptr) {
        return;
    }
    // Walks from the back so that a removal does not shift the entries still to be visited.
    // Entries leave the container but are not erased.
    for (int i = container->GetCount() - 1; i >= 0; --i) {
        CEntity* held = container->GetAt(i);
        if (IsIn(sorted, held)) {
            container->Remove(held);
        }
    }
}

// Checks one member; a missing one is logged with its message and counts as broken.
int CheckMember(CEntity* member, int missingMessage, int mode, CValidityResultMap& results)
{
    // A missing member yields kValidityBroken, which FixValidityErrors folds into its maximum.
    if (member == nullptr) {
        AppendValidityMessage("Message %d: the model lacks one of its managers.\n", missingMessage);
        return kValidityBroken;
    }
    return member->CheckValidity(mode, &results);
}

// Null when the element is null or some other kind of drawing element, so callers push and pop
// filters only for section planes.
CSectionPlane* AsSectionPlane(CDrawingElement* element)
{
    return dynamic_cast<CSectionPlane*>(element);
}

}  // namespace

CTarnwickModel* GetCurrentModel()
{
    return g_currentModel;
}

CTarnwickModel* SetCurrentModel(CTarnwickModel* model)
{
    // Passing null, or a model that has no undo manager yet, leaves the current undo manager
    // alone. The second case holds while the constructor's CreateMembers runs.
    CTarnwickModel* const previous = g_currentModel;
    g_currentModel = model;
    if (model != nullptr && model->GetUndoManager() != nullptr) {
        SetCurrentUndoManager(model->GetUndoManager());
    }
    return previous;
}

// Only records the current model; the destructor puts that recorded model back.
CurrentModelScope::CurrentModelScope() : m_previousModel(GetCurrentModel())
{
}

// Delegates first, so the previous model is captured before it is replaced.
CurrentModelScope::CurrentModelScope(CTarnwickModel* model) : CurrentModelScope()
{
    SetCurrentModel(model);
}

CurrentModelScope::~CurrentModelScope()
{
    // The undo manager follows the model rather than being saved itself: a manager
    // saved here could be gone by now, deleted with the model that made it current.
    SetCurrentModel(m_previousModel);
}

CTarnwickModel::CTarnwickModel()
{
    InitGuid(m_modelId);
    // The members are made before the undo manager exists, and CreateMembers also suspends
    // recording, so their creation lands in no history.
    CreateMembers();
    ResetCamera();
    // The new undo manager becomes current only when none is, so making a second model leaves the
    // undo manager in use in place.
    m_undoManager = new CUndoManager(this, CUndoManager::kDefaultStackDepth);
    if (GetCurrentUndoManager() == nullptr) {
        SetCurrentUndoManager(m_undoManager);
    }
    // Needs both the undo manager and the root component. Called any earlier, it would return at
    // once.
    ListenToRootManagers(true);
    if (CLayerManager* layers = GetLayerManager()) {
        layers->SetBroadcasting(true);
    }
    m_selection.EnableNotifications(false);
}

void CTarnwickModel::CreateMembers()
{
    // Each member is made only when it is missing, so a model that already has some keeps them.
    const CurrentModelScope scope(this);
    // A new model has no history: its first state is nothing to undo, and it must not
    // land in an operation that another model has open.
    const CUndoSuspender suspender;
    if (m_rootComponent == nullptr) {
        m_rootComponent = new CComponent;
        m_rootComponent->ReserveEntities(kRootRoom);
    }
    if (m_behavior == nullptr) {
        m_behavior = new CComponentBehavior;
    }
    if (m_drawingAxes == nullptr) {
        m_drawingAxes = new CTarnisCS;
    }
    if (m_componentAxes == nullptr) {
        m_componentAxes = new CComponentCS(nullptr, false, false, true, false, CComponentCS::kDefaultSize);
    }
    if (m_rendering == nullptr) {
        m_rendering = new CRenderingOptions;
    }
    if (m_shadow == nullptr) {
        m_shadow = new CShadowInfo;
    }
    if (m_options == nullptr) {
        m_options = CreateOptionsManager();
    }
    if (m_pageList == nullptr) {
        m_pageList = modelpages::CreatePageList(this);
    }
    if (m_fontManager == nullptr) {
        // The font manager is built over the root component, so the root must be made first.
        m_fontManager = new CFontManager(m_rootComponent);
    }
    if (m_dimensionStyle == nullptr) {
        m_dimensionStyle = new CDimensionStyle(this);
    }
    if (m_textStyle == nullptr) {
        m_textStyle = new CTextStyle(this);
    }
    // Runs whether or not the members were just made, tying the root, the shadow and the rendering
    // settings back to this model.
    m_rootComponent->SetModel(this);
    m_shadow->SetModel(this);
    m_rendering->SetModel(this);
}

void CTarnwickModel::AddWatermark(CWatermark* watermark)
{
    // Ignores null and a watermark already listed, so a watermark added twice is erased only once
    // in DeleteMembers.
    if (watermark != nullptr && std::find(m_watermarks.begin(), m_watermarks.end(), watermark) == m_watermarks.end()) {
        m_watermarks.push_back(watermark);
    }
}

CTarnwickModel::~CTarnwickModel()
{
    // Posted before anything is torn down, so listeners still see a whole model.
    GetNotificationCenter().Post(kDeleteModelNotification, this);
    // An abandoned model only detaches the global. Nothing it holds is erased or freed, and the
    // undo manager is not deleted.
    if (m_abandoned) {
        if (g_currentModel == this) {
            g_currentModel = nullptr;
        }
        return;
    }
    if (m_undoManager != nullptr) {
        // The undo manager hears of the deletion while the members still exist.
        m_undoManager->NotifyModelDeleted(this);
    }
    DeleteMembers();
    SetPreviewImage(nullptr);
    // The undo manager outlives DeleteMembers and is deleted after it, together with the
    // back-reference map.
    delete m_undoManager;
    m_undoManager = nullptr;
    delete m_backReferences;
    m_backReferences = nullptr;
    // Checked again, because DeleteMembers' scope restores the model that was current before it,
    // which may be this one.
    if (g_currentModel == this) {
        g_currentModel = nullptr;
    }
}

void CTarnwickModel::AbandonAtExit()
{
    // A second call does nothing, so the undo log is ended only once.
    if (m_abandoned) {
        return;
    }
    m_abandoned = true;
    if (m_undoManager != nullptr) {
        m_undoManager->EndLogAtExit();
    }
}

void CTarnwickModel::DeleteMembers()
{
    const CurrentModelScope scope(this);
    // Erasing with recording off deletes each member with what it holds; the entities
    // go as a whole, as in Clear.
    const CWholeModelRelease release;
    // The managers stop listening before the root component that owns them is erased.
    ListenToRootManagers(false);
    modelpages::ErasePageList(m_pageList);
    m_pageList = nullptr;
    for (CWatermark* watermark : m_watermarks) {
        watermark->Erase();
    }
    m_watermarks.clear();
    if (m_shadow != nullptr) {
        m_shadow->Erase();
        m_shadow = nullptr;
    }
    if (m_rendering != nullptr) {
        m_rendering->Erase();
        m_rendering = nullptr;
    }
    delete m_options;
    m_options = nullptr;
    if (m_componentAxes != nullptr) {
        m_componentAxes->Erase();
        m_componentAxes = nullptr;
    }
    if (m_drawingAxes != nullptr) {
        m_drawingAxes->Erase();
        m_drawingAxes = nullptr;
    }
    if (m_behavior != nullptr) {
        m_behavior->Erase();
        m_behavior = nullptr;
    }
    if (m_dimensionStyle != nullptr) {
        // The font is detached from the style before the style is erased; the fonts themselves go
        // later with the font manager.
        m_dimensionStyle->SetFont(nullptr, false);
        m_dimensionStyle->Erase();
        m_dimensionStyle = nullptr;
    }
    if (m_textStyle != nullptr) {
        m_textStyle->SetFont(nullptr, false);
        m_textStyle->Erase();
        m_textStyle = nullptr;
    }
    // The order is named non-topology elements, then the root component, then the named faces and
    // edges. Clear follows the same order.
    EraseNamedElementsBeforeRoot();
    if (m_rootComponent != nullptr) {
        m_rootComponent->Erase();
        m_rootComponent = nullptr;
    }
    DiscardNamedTopologyAfterRoot();
    // Every component's texts and placements are gone: the faces and edges may go before
    // what they point at.
    CWholeModelRelease::LetGoHeld();
    // The font manager goes only after the styles and the root component's texts are gone.
    if (m_fontManager != nullptr) {
        m_fontManager->Erase();
        m_fontManager = nullptr;
    }
    // Loose vertices and named-only entities go last, after every element that might point at
    // them.
    DeleteLooseVertices();
    EraseNamedOnly();
}

void CTarnwickModel::DeleteLooseVertices()
{
    // With their attributes: a vertex's container goes with the vertex, not with its edges.
    for (CVertex* vertex : m_looseVertices) {
        vertex->Discard();
    }
    m_looseVertices.clear();
}

void CTarnwickModel::EraseNamedElementsBeforeRoot()
{
    const CWholeModelRelease release;
    // Faces and edges stay in the list for DiscardNamedTopologyAfterRoot, and every other element
    // is erased and dropped in the same pass. A list of face, text and edge keeps the face and the
    // edge.
    std::erase_if(m_namedElements, [](CDrawingElement* element) {
        const int type = element->GetTypeId();
        if (type == kTypeFace || type == kTypeEdge) {
            return false;
        }
        element->Erase();
        return true;
    });
}

void CTarnwickModel::DiscardNamedTopologyAfterRoot()
{
    const CWholeModelRelease release;
    // The remaining faces and edges are handed to the whole-model release instead of being erased
    // one by one; then the list forgets them.
    CWholeModelRelease::LetGo(m_namedElements);
    m_namedElements.clear();
}

void CTarnwickModel::EraseNamedOnly()
{
    const CWholeModelRelease release;
    for (CEntity* entity : m_namedOnly) {
        entity->Erase();
    }
    m_namedOnly.clear();
}

void CTarnwickModel::ListenToRootManagers(bool listen)
{
    // There is nothing to attach to until the constructor has made the undo manager.
    if (m_undoManager == nullptr) {
        return;
    }
    // Both managers come through the root component, so either one is null when the root is
    // missing, and a null one is skipped.
    CDBListener* const listeners[] = {GetMaterialManager(), GetLayerManager()};
    for (CDBListener* listener : listeners) {
        if (listener == nullptr) {
            continue;
        }
        if (listen) {
            m_undoManager->AddDBListener(listener);
        } else {
            m_undoManager->RemoveDBListener(listener);
        }
    }
}

int CTarnwickModel::Release()
{
    // Releasing past zero deletes nothing and returns 0.
    if (m_refCount == 0) {
        std::fputs("CTarnwickModel::Release called with reference count == 0\n", stdout);
        return 0;
    }
    if (--m_refCount > 0) {
        return m_refCount;
    }
    // Recording is off while the model is deleted, so tearing down its members lands in no undo
    // operation.
    const CUndoSuspender suspender;
    delete this;
    return 0;
}

void CTarnwickModel::MakeCurrent()
{
    SetCurrentModel(this);
    if (m_options != nullptr) {
        m_options->MakeCurrent();
    }
}

std::uint64_t CTarnwickModel::GetDrawingWork()
{
    // Counted from the root component on the first request and cached through SetDrawingWork.
    // Without a root component, the stored value comes back, which is 0 unless it was set.
    if (!m_drawingWorkKnown && m_rootComponent != nullptr) {
        SetDrawingWork(
            CDrawingWork::Count(*m_rootComponent, true, CDrawingWork::ShownBy(m_rendering, m_shadow, m_pageList)));
    }
    return m_drawingWork;
}

void CTarnwickModel::Clear()
{
    // Reset first, so the next request counts the emptied model afresh.
    m_drawingWorkKnown = false;
    m_drawingWork = 0;
    // The erased entities must reach this model's undo manager, not another's.
    const CurrentModelScope scope(this);
    if (m_undoManager != nullptr) {
        // The undo manager is told of the clear and reset before any entity goes, inside the scope
        // that made this model current.
        m_undoManager->NotifyModelCleared(this);
        m_undoManager->Reset();
    }
    // Open instances are closed from the innermost out, each resetting its component's edit
    // transform. Unlike CloseInstance, this does not place the component axes; ResetSettings
    // resets them below.
    while (!m_activePath.IsEmpty()) {
        if (CComponent* active = GetActiveComponent()) {
            active->ResetEditTransform();
        }
        m_activePath.Pop();
    }
    ResetEntityIdCounter();
    // The selection would otherwise keep pointers to the entities erased below.
    m_selection.Clear(false);
    ResetSettings();
    // The managers stop listening while the root component is emptied and listen again once it is
    // empty.
    ListenToRootManagers(false);
    EraseNamedElementsBeforeRoot();
    if (m_rootComponent != nullptr) {
        const CWholeModelRelease release;
        // Clear, not Erase: the root component and its managers stay for the next read.
        m_rootComponent->Clear();
    }
    DiscardNamedTopologyAfterRoot();
    DeleteLooseVertices();
    EraseNamedOnly();
    ListenToRootManagers(true);
    // Runs after the root component is empty, when its texts' fonts are no longer used. The fonts
    // the two styles hold at this point are passed in and kept.
    EraseFontsTheStylesDoNotHold(m_fontManager, m_textStyle != nullptr ? m_textStyle->PeekFont() : nullptr,
                                 m_dimensionStyle != nullptr ? m_dimensionStyle->PeekFont() : nullptr);
    EraseMemberAttributes();
    m_description.Empty();
    // A new identifier, as a newly made model gets.
    InitGuid(m_modelId);
    m_displayAxes = true;
    // The reserved words go back to 0.
    std::fill(std::begin(m_reserved), std::end(m_reserved), 0);
    SetPreviewImage(nullptr);
    delete m_backReferences;
    m_backReferences = nullptr;
    ResetCamera();
    // The field was set just above; this call also writes the axis option back into the options
    // manager, which ResetSettings defaulted.
    SetDisplayAxes(true);
    // An emptied model should not keep the process as large as the model was; a process
    // asked to end gives everything back by ending, and what is left pending gives it
    // back when it has gone.
    if (!CQuitRequest::IsRequested() && !CWholeModelRelease::IsPending()) {
        ReturnFreeHeapToSystem();
    }
}

void CTarnwickModel::ResetSettings()
{
    // Also resets each options provider, shadow, rendering, both axes and behavior. Every member
    // that is null is skipped.
    modelpages::ClearPageList(m_pageList);
    // Reading sets only the options a file names: the next file keeps none of another's,
    // nor of a read that failed part way.
    if (m_options != nullptr) {
        for (int i = 0; i < m_options->GetProviderCount(); ++i) {
            m_options->GetProviderAt(i)->ResetToDefaults();
        }
    }
    if (m_shadow != nullptr) {
        m_shadow->Reset();
    }
    if (m_rendering != nullptr) {
        m_rendering->Reset();
    }
    if (m_componentAxes != nullptr) {
        m_componentAxes->Reset();
    }
    if (m_drawingAxes != nullptr) {
        m_drawingAxes->Reset();
    }
    if (m_behavior != nullptr) {
        m_behavior->Reset();
    }
}

// The members live on from file to file; the attributes a file gave them go with it,
// or an emptied model would keep them and the next read drop them unfreed.
void CTarnwickModel::EraseMemberAttributes()
{
    // Recording is off, so erasing the attributes leaves no undo records.
    const CUndoSuspender suspender;
    // The layer manager, material manager and definition list are read through the root component,
    // so all three are null without it; each null member is skipped.
    CEntity* const members[] = {m_drawingAxes,  m_componentAxes,    m_rootComponent, GetLayerManager(),
                                GetMaterialManager(), GetDefinitionList(), m_rendering, m_shadow,
                                m_behavior,     m_textStyle,        m_dimensionStyle, m_fontManager,
                                modelpages::AsEntity(m_pageList)};
    for (CEntity* member : members) {
        if (member != nullptr) {
            member->EraseAttributes();
        }
    }
    // The styles' fonts stay with an emptied model as its own, which carry no attributes.
    for (CEntity* font : {m_textStyle != nullptr ? m_textStyle->PeekFont() : nullptr,
                          m_dimensionStyle != nullptr ? m_dimensionStyle->PeekFont() : nullptr}) {
        if (font != nullptr) {
            font->EraseAttributes();
        }
    }
}

void CTarnwickModel::ResetCamera()
{
    // Also called by Clear, so an emptied model shows the default view.
    m_camera.SetView(CPoint3d(0.0, 0.0, 500.0), CPoint3d(0.0, 0.0, 0.0), CVector3d(0.0, 1.0, 0.0), 1.0, 1000.0,
                     true, 30.0, 133.0);
}

void CTarnwickModel::SetShadowInfo(const CShadowInfo& shadow)
{
    // Without a shadow member, the settings are dropped and nothing is posted.
    if (m_shadow == nullptr) {
        return;
    }
    *m_shadow = shadow;
    PostShadowNotification(kShadowAssigned, m_shadow);
}

void CTarnwickModel::SetPreviewImage(CDib* image)
{
    // Passing the held picture again does nothing.
    if (image == m_preview) {
        return;
    }
    // The new use is taken before the old use is released, so the held picture is never released
    // and re-added in between.
    if (image != nullptr) {
        image->AddUse();
    }
    // std::exchange stores the new picture and yields the old one for release. A null old picture
    // releases nothing.
    if (CDib* const previous = std::exchange(m_preview, image)) {
        (void)previous->ReleaseUse();
    }
}

CMaterialManager* CTarnwickModel::GetMaterialManager() const
{
    return m_rootComponent != nullptr ? m_rootComponent->GetMaterialManager() : nullptr;
}

CLayerManager* CTarnwickModel::GetLayerManager() const
{
    return m_rootComponent != nullptr ? m_rootComponent->GetLayerManager() : nullptr;
}

CDefinitionList* CTarnwickModel::GetDefinitionList() const
{
    return m_rootComponent != nullptr ? m_rootComponent->GetDefinitionList() : nullptr;
}

CBackReferenceMap* CTarnwickModel::GetEntitySet()
{
    // Made on the first request and kept until Clear or the destructor deletes it.
    if (m_backReferences == nullptr) {
        m_backReferences = new CBackReferenceMap;
    }
    return m_backReferences;
}

bool CTarnwickModel::IsActivePath(const CInstancePath& path) const
{
    return path == m_activePath;
}

CComponentInstance* CTarnwickModel::GetActiveInstance() const
{
    // The last entry is the innermost: with the path A, B this returns B.
    return m_activePath.IsEmpty() ? nullptr : m_activePath.GetInstance(m_activePath.GetCount() - 1);
}

bool CTarnwickModel::OpenInstance(CComponentInstance* instance)
{
    // Only an instance held by the active component, with a definition, can open. With nothing
    // open, that means only instances the root component holds.
    if (instance == nullptr || instance->GetDefinition() == nullptr ||
        instance->GetParentComponent() != GetActiveComponent()) {
        return false;
    }
    m_activePath.Push(instance);
    PlaceComponentAxes();
    return true;
}

void CTarnwickModel::CloseInstance()
{
    if (m_activePath.IsEmpty()) {
        return;
    }
    // The edit transform is reset while the instance is still on the path, so it is the innermost
    // definition's transform that is reset.
    if (CComponent* active = GetActiveComponent()) {
        active->ResetEditTransform();
    }
    m_activePath.Pop();
    PlaceComponentAxes();
}

// The axes of the open definition where the open path shows them; the model's origin
// while nothing is open.
void CTarnwickModel::PlaceComponentAxes()
{
    if (m_componentAxes == nullptr) {
        return;
    }
    // Starts from the path's accumulated transform. With an open instance, the definition's
    // component transform is applied after it, so a path transform T and a definition transform D
    // give T * D.
    CTransformation placement;
    m_activePath.GetTransform(placement);
    if (const CComponentInstance* instance = GetActiveInstance()) {
        placement = placement * instance->GetDefinition()->GetComponentTransform();
    }
    // Moving the axes is not recorded for undo.
    const CUndoSuspender suspender;
    m_componentAxes->SetFromTransform(placement);
}

CComponent* CTarnwickModel::GetActiveComponent() const
{
    const CComponentInstance* instance = GetActiveInstance();
    // An instance without a definition falls back to the root component.
    if (instance != nullptr && instance->GetDefinition() != nullptr) {
        return instance->GetDefinition();
    }
    return m_rootComponent;
}

const CTransformation& CTarnwickModel::GetActiveTransform() const
{
    // A static identity, so a reference can still be returned when no component exists.
    static const CTransformation identity;
    const CComponent* const component = GetActiveComponent();
    return component != nullptr ? component->GetEditTransform() : identity;
}

CDrawingElement* CTarnwickModel::AddEntity(CDrawingElement* entity)
{
    CComponent* const component = GetActiveComponent();
    // Without an active component, the entity is returned without being added.
    return component != nullptr ? component->AddEntity(entity) : entity;
}

CDrawingElement* CTarnwickModel::GetActiveSectionPlane() const
{
    const CComponent* component = GetActiveComponent();
    return component != nullptr ? component->GetActiveSectionPlane() : nullptr;
}

void CTarnwickModel::SetActiveSectionPlane(CDrawingElement* plane)
{
    if (CComponent* component = GetActiveComponent()) {
        component->SetActiveSectionPlane(plane);
    }
}

void CTarnwickModel::CollectActiveSectionPlanes(std::vector<CDrawingElement*>& planes) const
{
    // Collects nothing unless the rendering options' section flags have the bit of value 2 set and
    // a root component exists. Planes are appended to the vector; it is not cleared first.
    if (m_rendering == nullptr || (m_rendering->GetSectionFlags() & 2) == 0 || m_rootComponent == nullptr) {
        return;
    }
    if (CDrawingElement* plane = m_rootComponent->GetActiveSectionPlane()) {
        planes.push_back(plane);
    }
    if (const CDefinitionList* definitions = GetDefinitionList()) {
        for (const CComponentDefinition* definition : definitions->GetDefinitions()) {
            if (CDrawingElement* plane = definition->GetActiveSectionPlane()) {
                planes.push_back(plane);
            }
        }
    }
}

void CTarnwickModel::RestoreActiveSectionPlanes(const std::vector<CDrawingElement*>& planes)
{
    // Every component that can hold an active plane: the root component and each definition.
    std::vector<CComponent*> components;
    if (m_rootComponent != nullptr) {
        components.push_back(m_rootComponent);
    }
    if (const CDefinitionList* definitions = GetDefinitionList()) {
        components.insert(components.end(), definitions->GetDefinitions().begin(),
                          definitions->GetDefinitions().end());
    }
    // Every plane is cleared first, so a component that has no plane in the list ends with none. A
    // list naming only the root's plane leaves every definition without an active plane.
    for (CComponent* component : components) {
        if (component->GetActiveSectionPlane() != nullptr) {
            component->SetActiveSectionPlane(nullptr);
        }
    }
    for (CDrawingElement* plane : planes) {
        // Each plane is activated in its parent component. A null plane, or one whose parent is
        // not a component, is skipped.
        if (auto* owner = dynamic_cast<CComponent*>(plane != nullptr ? plane->GetParent() : nullptr)) {
            owner->SetActiveSectionPlane(plane);
        }
    }
}

namespace {

// The components of the active path from the outermost: the root component, then each
// instance's definition; the last is the active component.
std::vector<CComponent*> PathComponents(CComponent* root, const CInstancePath& path)
{
    std::vector<CComponent*> components;
    if (root != nullptr) {
        components.push_back(root);
    }
    // Instances without a definition are skipped, so the result may hold fewer than the path's
    // count plus one.
    for (int i = 0; i < path.GetCount(); ++i) {
        const CComponentInstance* instance = path.GetInstance(i);
        if (instance != nullptr && instance->GetDefinition() != nullptr) {
            components.push_back(instance->GetDefinition());
        }
    }
    return components;
}

}  // namespace

void CTarnwickModel::ApplySectionPlanes(IDrawingBase& context, bool includeActive) const
{
    if (m_rendering == nullptr || (m_rendering->GetSectionFlags() & 2) == 0) {
        return;
    }
    std::vector<CComponent*> components = PathComponents(m_rootComponent, m_activePath);
    // Without includeActive, the last entry is dropped, and that entry is the active component.
    // With an empty path, that is the root itself.
    if (!includeActive && !components.empty()) {
        components.pop_back();
    }
    // Pushed outermost first, and only for elements that are section planes.
    for (const CComponent* component : components) {
        if (CSectionPlane* plane = AsSectionPlane(component->GetActiveSectionPlane())) {
            context.PushSectionFilter(plane, true);
        }
    }
}

void CTarnwickModel::RemoveSectionPlanes(IDrawingBase& context, bool includeActive) const
{
    if (m_rendering == nullptr || (m_rendering->GetSectionFlags() & 2) == 0) {
        return;
    }
    std::vector<CComponent*> components = PathComponents(m_rootComponent, m_activePath);
    if (!includeActive && !components.empty()) {
        components.pop_back();
    }
    // Popped innermost first, the reverse of ApplySectionPlanes. For the two calls to match, the
    // path, the flags and the active planes must not change between them.
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        if (CSectionPlane* plane = AsSectionPlane((*it)->GetActiveSectionPlane())) {
            context.PopSectionFilter(plane);
        }
    }
}

std::int32_t CTarnwickModel::GetReservedWord(int index) const
{
    // An index outside 0 to 15, such as -1 or 16, gives 0 instead of reading outside the array.
    return index >= 0 && index < kReservedWordCount ? m_reserved[index] : 0;
}

void CTarnwickModel::SetDisplayAxes(bool display)
{
    m_displayAxes = display;
    // Without an options manager, only the field changes.
    if (m_options != nullptr) {
        orvell::utils::CTypedValue value;
        value.SetBool(display);
        m_options->SetValue(CString("AxisOptions"), CString("DisplayAxes"), value);
    }
}

void CTarnwickModel::FreeDisplayResources()
{
    if (CMaterialManager* materials = GetMaterialManager()) {
        materials->ReleaseTextures();
    }
    if (CLayerManager* layers = GetLayerManager()) {
        layers->ReleaseLayerTextures();
    }
    if (m_fontManager != nullptr) {
        m_fontManager->ReleaseDisplayResources();
    }
    if (m_rootComponent != nullptr) {
        // The geometry-changed call is made with recording off, so releasing caches records
        // nothing.
        const CUndoSuspender suspender;
        m_rootComponent->OnGeometryChanged();
    }
    if (m_shadow != nullptr) {
        m_shadow->DeleteDisplayList();
        m_shadow->DeleteSecondDisplayList();
    }
}

int CTarnwickModel::FixValidityErrors(int mode, bool repair)
{
    // m_checking stays true while the members are checked, so IsChecking answers true during the
    // check.
    const CValidityCheckScope checking;
    m_checking = true;
    // Repair overrides the mode passed in.
    const int checkMode = repair ? kValidityModeRepair : mode;
    CValidityResultMap results;
    int worst = kValiditySound;
    // Keeps the highest severity seen, starting from kValiditySound.
    const auto take = [&worst](int severity) { worst = std::max(worst, severity); };
    take(CheckMember(GetLayerManager(), kMsgNoLayerManager, checkMode, results));
    take(CheckMember(GetMaterialManager(), kMsgNoMaterialManager, checkMode, results));
    take(CheckMember(m_fontManager, kMsgNoFontManager, checkMode, results));
    take(CheckMember(m_rendering, kMsgNoRenderingOptions, checkMode, results));
    take(CheckMember(m_shadow, kMsgNoShadowInfo, checkMode, results));
    take(CheckMember(m_drawingAxes, kMsgNoDrawingAxes, checkMode, results));
    // The definition list has no missing-member message: without one, it is simply not checked.
    if (CDefinitionList* definitions = GetDefinitionList()) {
        take(definitions->CheckValidity(checkMode, &results));
    }
    take(CheckMember(m_rootComponent, kMsgNoRootComponent, checkMode, results));
    take(modelpages::CheckPageList(m_pageList, checkMode, results));
    m_checking = false;
    return worst;
}

std::vector<const CEntity*> CTarnwickModel::GetKeptForNames() const
{
    // Loose vertices, then named-only entities, then named elements, in that order.
    std::vector<const CEntity*> kept(m_looseVertices.begin(), m_looseVertices.end());
    kept.insert(kept.end(), m_namedOnly.begin(), m_namedOnly.end());
    kept.insert(kept.end(), m_namedElements.begin(), m_namedElements.end());
    return kept;
}

void CTarnwickModel::ForgetObjects(const std::vector<CObject*>& sortedObjects)
{
    // Recording is off, so detaching records nothing for undo.
    const CUndoSuspender suspender;
    // The picture's use is given back when the picture is in the set.
    if (IsIn(sortedObjects, m_preview)) {
        SetPreviewImage(nullptr);
    }
    // All of them came from the table.
    m_looseVertices.clear();
    std::erase_if(m_namedOnly, [&sortedObjects](const CEntity* entity) { return IsIn(sortedObjects, entity); });
    std::erase_if(m_namedElements,
                  [&sortedObjects](const CDrawingElement* element) { return IsIn(sortedObjects, element); });
    // A style lets go of a font in the set without erasing it, before the font manager forgets
    // that font.
    if (m_textStyle != nullptr && IsIn(sortedObjects, m_textStyle->PeekFont())) {
        m_textStyle->SetFont(nullptr, false);
    }
    if (m_dimensionStyle != nullptr && IsIn(sortedObjects, m_dimensionStyle->PeekFont())) {
        m_dimensionStyle->SetFont(nullptr, false);
    }
    ForgetIn(m_fontManager, sortedObjects);
    modelpages::ForgetPages(m_pageList, sortedObjects);
    // The axes keep no material or layer; one a read cut short left on them goes while
    // it still lives, whoever frees it (the discard, or the managers' clearing after).
    for (CTarnisCS* axes : {m_drawingAxes, static_cast<CTarnisCS*>(m_componentAxes)}) {
        if (axes != nullptr) {
            axes->KeepNoReferences();
        }
    }
    if (m_rootComponent == nullptr) {
        return;
    }
    // The root's plane, material and layer are cleared before the root's entity list and managers
    // forget those objects.
    if (IsIn(sortedObjects, m_rootComponent->GetActiveSectionPlane())) {
        m_rootComponent->SetActiveSectionPlane(nullptr);
    }
    if (IsIn(sortedObjects, m_rootComponent->GetMaterial())) {
        m_rootComponent->SetMaterial(nullptr);
    }
    if (IsIn(sortedObjects, m_rootComponent->GetLayer())) {
        m_rootComponent->SetLayer(nullptr);
    }
    // One by one, each removal would search the list: a refused file of a few hundred
    // thousand elements took minutes to let go of.
    {
        // The batch lasts only for this block, so it ends before the relationship map and the
        // managers are walked.
        const CRemovalBatch batch(m_rootComponent);
        ForgetIn(m_rootComponent, sortedObjects);
    }
    ForgetIn(m_rootComponent->GetRelationshipMap(), sortedObjects);
    // Definitions in the set leave the list without being erased.
    if (CDefinitionList* definitions = m_rootComponent->GetDefinitionList()) {
        (void)definitions->ForgetWhere(
            [&sortedObjects](const CComponentDefinition* definition) { return IsIn(sortedObjects, definition); });
    }
    // The managers are walked last, after the root component, its entities and the definitions
    // have dropped their references.
    ForgetIn(m_rootComponent->GetMaterialManager(), sortedObjects);
    ForgetIn(m_rootComponent->GetLayerManager(), sortedObjects);
}
