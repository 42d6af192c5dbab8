/*
 * Holds the state that drawn elements share: a flag word, a material reference whose uses are
 * counted, and a layer reference that stays null for the default layer. It also holds the rules
 * that read, write, check and draw with that state. Serialize hands the class's part of a record
 * to ReadRecord, which decodes each schema version up to 9 field by field, or to WriteRecord,
 * which writes the newest field order. Setters call RecordChange before changing anything, and
 * flag changes go through SetFlagBits, which advances the drawing generation only when the word
 * really changes. Drawing asks IsShown and GetDrawColor, which fall back from the element's own
 * material and layer to the view's and then the manager's.
 */
#include "model/drawingelement.h"

#include "document/component.h"
#include "document/instancepath.h"
#include "document/layer.h"
#include "document/layermanager.h"
#include "document/material.h"
#include "document/materialmanager.h"
#include "document/renderingoptions.h"
#include "document/tarnwickmodel.h"
#include "document/versionmap.h"
#include "foundation/transformation.h"
#include "foundation/versioninfo.h"
#include "platform/archive.h"
#include "platform/profile.h"
#include "model/drawinggeneration.h"
#include "model/validitylog.h"
#include "model/wholemodelrelease.h"
#include "drawapi/pickhelper.h"
#include "drawapi/tarnisview.h"

// Schema 9 is the newest layout ReadRecord knows. VERSIONABLE_SCHEMA lets older records load, and
// ReadRecord then gets their number from GetLoadedClassVersion.
IMPLEMENT_SERIAL(CDrawingElement, CEntity, VERSIONABLE_SCHEMA | 9)

namespace {

bool ShowsHiddenGeometry(const ITarnisView* view)
{
    // The caller must pass a non-null view, because this helper does not check it; IsHidden calls
    // it only after its own check.
    const CRenderingOptions* options = view->GetRenderingOptions();
    return options != nullptr && options->IsShowHiddenGeometry();
}

bool ColorsByLayer(const ITarnisView* view)
{
    // A null view, or one without rendering options, counts as not colouring by layer, so the
    // element's material decides its colour.
    const CRenderingOptions* options = view != nullptr ? view->GetRenderingOptions() : nullptr;
    return options != nullptr && options->IsColorByLayer();
}

CColor GetSelectionColor(const ITarnisView* view)
{
    // A null view, or one without options, gets a fixed colour, so the selection colour is never a
    // null colour.
    const CRenderingOptions* options = view != nullptr ? view->GetRenderingOptions() : nullptr;
    return options != nullptr ? options->GetSelectionColor() : CColor(255, 255, 0, 255);
}

CColor GetSecondSelectionColor(const ITarnisView* view)
{
    const CRenderingOptions* options = view != nullptr ? view->GetRenderingOptions() : nullptr;
    return options != nullptr ? options->GetSecondSelectionColor() : CColor(255, 0, 0, 255);
}

// Read once: the preference changes only between runs.
bool UsesNewComponentHighlight()
{
    static const int value = GetProfileInt(CString("Preferences"), CString("UseNewComponentHighlight"), 1);
    // Any stored value other than 1 turns the path highlight off, and a missing entry reads as 1.
    return value == 1;
}

const CDrawingElement* AsDrawingElement(const CEntity* entity)
{
    // Instance paths may hold entities of other kinds; those give null, and IsOnPathWithFlag skips
    // them.
    if (entity != nullptr && entity->IsKindOf(RUNTIME_CLASS(CDrawingElement))) {
        return static_cast<const CDrawingElement*>(entity);
    }
    return nullptr;
}

} // namespace

CDrawingElement::CDrawingElement()
{
    // A new element takes the current layer. The default layer is left as null, the same form
    // ReadRecord and SetLayer keep.
    if (CLayerManager* layers = GetCurrentLayerManager()) {
        CLayer* current = layers->GetCurrentLayer();
        if (!CLayer::IsDefaultLayer(current)) {
            m_layer = current;
        }
    }
}

// Run-time flag bits are masked off, so a copy starts without them. The material and layer
// pointers are taken over as they are.
CDrawingElement::CDrawingElement(const CDrawingElement& other)
    : CEntity(other)
    , m_flags(other.m_flags & ~kFlagsRunTime)
    , m_material(other.m_material)
    , m_layer(other.m_layer)
{
}

CDrawingElement::~CDrawingElement() = default;

void CDrawingElement::Serialize(CArchive& ar)
{
    // The base part comes first in both directions, so a read meets the fields in the order the
    // write put them.
    CEntity::Serialize(ar);
    if (ar.IsLoading()) {
        ReadRecord(ar);
    } else {
        WriteRecord(ar);
    }
}

void CDrawingElement::ReadRecord(CArchive& ar)
{
    const int version = GetLoadedClassVersion(RUNTIME_CLASS(CDrawingElement));
    // These versions store a colour instead of a material. A nonzero colour becomes a plain-colour
    // material through the current manager, with no undo record, and a zero colour leaves no
    // material. Version 2 touches neither.
    if (version == 0 || version == 1 || version == 3 || version == 4) {
        CColor color;
        ar >> color;
        m_material = nullptr;
        if (color.GetValue() != 0) {
            SetMaterialByColour(color, false);
        }
    } else if (version >= 5) {
        // From version 5 on the material is an archived object, and this element takes one use of
        // it without an undo record.
        CMaterial* material = nullptr;
        ArchiveReadMaterial(ar, material);
        m_material = material;
        if (material != nullptr) {
            material->AddUse(false);
        }
    }
    if (version >= 1) {
        SetFlagBits(kFlagHidden, ArchiveReadBool(ar));
    }
    if (version >= 6) {
        SetFlagBits(kFlagCastsShadows, ArchiveReadBool(ar));
        SetFlagBits(kFlagReceivesShadows, ArchiveReadBool(ar));
    }
    if (version >= 7) {
        SetFlagBits(kFlagSoft, ArchiveReadBool(ar));
    }
    // Records older than version 8 have no smooth field, so smooth follows the soft flag. For
    // example, a version-7 record with soft set loads as smooth as well.
    SetFlagBits(kFlagSmooth, version >= 8 ? ArchiveReadBool(ar) : HasFlag(kFlagSoft));
    if (version >= 9) {
        SetFlagBits(kFlagSecondHighlight, ArchiveReadBool(ar));
    }
    // A version-2 record may hold a material after its flags. It is read only to move the archive
    // past it and is then dropped. Version 3 stores no layer, so the layer is left unchanged.
    if (version == 2) {
        if (ArchiveReadBool(ar)) {
            CMaterial* dropped = nullptr;
            ArchiveReadMaterial(ar, dropped);
        }
    } else if (version >= 4) {
        CLayer* layer = nullptr;
        ArchiveReadLayer(ar, layer);
        // The default layer is held as null, whatever the file names.
        m_layer = CLayer::IsDefaultLayer(layer) ? nullptr : layer;
    }
    // Every bit in kFlagsLoadCleared is cleared once the record is read, whatever the file held.
    SetFlagBits(kFlagsLoadCleared, false);
}

void CDrawingElement::WriteRecord(CArchive& ar) const
{
    // The fields are written in the order that ReadRecord's version-5-and-later branches read
    // them. The second-highlight flag is written only for kSaveFormat5000, and the layer follows
    // in either case.
    ar.WriteObject(m_material);
    ArchiveWriteBool(ar, HasFlag(kFlagHidden));
    ArchiveWriteBool(ar, HasFlag(kFlagCastsShadows));
    ArchiveWriteBool(ar, HasFlag(kFlagReceivesShadows));
    ArchiveWriteBool(ar, HasFlag(kFlagSoft));
    ArchiveWriteBool(ar, HasFlag(kFlagSmooth));
    if (GetSaveFormat() == kSaveFormat5000) {
        ArchiveWriteBool(ar, HasFlag(kFlagSecondHighlight));
    }
    ar.WriteObject(m_layer);
}

void CDrawingElement::Erase()
{
    // When the whole model goes, its materials go with it, and one may have gone already:
    // an element may show a material that another component's manager holds, and that
    // component may go first. Nothing is left to count the uses for then.
    if (m_material != nullptr && !CWholeModelRelease::IsActive()) {
        // The use this element held is returned with an undo record before the base class erases
        // the element.
        m_material->RemoveUse(true);
    }
    CEntity::Erase();
}

CEntity* CDrawingElement::Clone() const
{
    return new CDrawingElement(*this);
}

void CDrawingElement::SwapData(CEntity& other)
{
    // The base data is swapped whatever the other entity's kind; the fields below are swapped only
    // with another drawing element.
    CEntity::SwapData(other);
    if (!other.IsKindOf(RUNTIME_CLASS(CDrawingElement))) {
        return;
    }
    auto& element = static_cast<CDrawingElement&>(other);
    // Only the stored flag bits change places. Afterwards the run-time bits are cleared on this
    // element alone, and the other element keeps its own.
    const std::uint32_t mine = m_flags & kFlagsStored;
    const std::uint32_t theirs = element.m_flags & kFlagsStored;
    m_flags = (m_flags & ~kFlagsStored) | theirs;
    element.m_flags = (element.m_flags & ~kFlagsStored) | mine;
    std::swap(m_material, element.m_material);
    std::swap(m_layer, element.m_layer);
    m_flags &= ~kFlagsRunTime;
}

int CDrawingElement::CheckValidity(int mode, CValidityResultMap* results)
{
    int result = kValiditySound;
    // When StartValidityCheck already has a result for this element, that result is returned
    // without checking again.
    if (StartValidityCheck(this, RUNTIME_CLASS(CDrawingElement), results, result)) {
        return result;
    }
    result = CEntity::CheckValidity(mode, results);
    if (result != kValiditySound) {
        return SetCheckResult(result, results);
    }
    result = CheckReferences(results);
    // The manager check, which can repair by clearing references, runs only when a result map is
    // given and the references are sound.
    if (result != kValiditySound || results == nullptr) {
        return result;
    }
    result = CheckManagers(mode);
    return result == kValiditySound ? kValiditySound : SetCheckResult(result, results);
}

int CDrawingElement::CheckReferences(CValidityResultMap* results)
{
    CEntity* parent = GetParent();
    int message = 0;
    const CEntity* culprit = nullptr;
    // The checks run in the order parent, material, layer, and the first bad reference found is
    // the only one reported.
    if (parent != nullptr && !parent->IsKindOf(RUNTIME_CLASS(CEntity))) {
        message = kMsgBadParent;
        culprit = parent;
    } else if (m_material != nullptr && !m_material->IsKindOf(RUNTIME_CLASS(CMaterial))) {
        message = kMsgBadMaterial;
        culprit = m_material;
    } else if (m_layer != nullptr && !m_layer->IsKindOf(RUNTIME_CLASS(CLayer))) {
        message = kMsgBadLayer;
        culprit = m_layer;
    }
    if (message == 0) {
        return kValiditySound;
    }
    AppendValidityMessageId(message, GetEntityLabel(this));
    StoreCheckResult(results, culprit, kValidityBroken);
    return SetCheckResult(kValidityBroken, results);
}

int CDrawingElement::CheckManagers(int mode)
{
    // An element outside any model has no managers to belong to.
    CTarnwickModel* model = GetModel();
    if (model == nullptr) {
        return kValiditySound;
    }
    int severity = kValiditySound;
    if (m_material != nullptr) {
        CMaterialManager* materials = model->GetMaterialManager();
        // A missing or wrong-typed manager is broken and returns at once, even after the material
        // reference was repaired above.
        if (materials == nullptr || !materials->IsKindOf(RUNTIME_CLASS(CMaterialManager))) {
            AppendValidityMessageId(kMsgBadMaterialManager, GetEntityLabel(this));
            return kValidityBroken;
        }
        if (!materials->Contains(m_material)) {
            AppendValidityMessageId(kMsgMaterialNotInManager, GetEntityLabel(this));
            // When a repair is allowed, the stray reference is cleared with an undo record.
            // Otherwise the element is only reported as repairable, and that result stays even if
            // the layer is repaired later.
            if (BeginRepair(mode)) {
                RecordChange(true);
                m_material = nullptr;
            } else {
                severity = kValidityRepairable;
            }
        }
    }
    if (m_layer != nullptr) {
        CLayerManager* layers = model->GetLayerManager();
        if (layers == nullptr || !layers->IsKindOf(RUNTIME_CLASS(CLayerManager))) {
            AppendValidityMessageId(kMsgBadLayerManager, GetEntityLabel(this));
            return kValidityBroken;
        }
        if (!layers->Contains(m_layer)) {
            AppendValidityMessageId(kMsgLayerNotInManager, GetEntityLabel(this));
            if (BeginRepair(mode)) {
                RecordChange(true);
                m_layer = nullptr;
            } else {
                severity = kValidityRepairable;
            }
        }
    }
    return severity;
}

int CDrawingElement::GetTypeId() const
{
    return kTypeDrawingElement;
}

void CDrawingElement::OnGeometryChanged()
{
}

void CDrawingElement::Draw(ITarnisView* /*view*/)
{
}

void CDrawingElement::DrawIfShown(ITarnisView* view)
{
    if (IsShown(view)) {
        Draw(view);
    }
}

void CDrawingElement::DrawShadow(ITarnisView* /*view*/, ShadowPassSettings* /*settings*/)
{
}

std::uint64_t CDrawingElement::GetDrawingWeight(bool /*shadows*/) const
{
    // Each element counts as one unit of drawing work unless a subclass weighs itself differently.
    return 1;
}

void CDrawingElement::AccumulateExtents(const CTransformation& /*transform*/, CBoundingBox3d& /*box*/) const
{
}

void CDrawingElement::AccumulateExtentsVariant(ITarnisView* /*view*/, CBoundingBox3d& /*box*/) const
{
}

void CDrawingElement::GetExtents(CBoundingBox3d& box) const
{
    // The extents are taken in the element's own space, with an identity transform.
    AccumulateExtents(CTransformation(), box);
}

bool CDrawingElement::IsPickable(const orvell::geometry::IGeomFilter* /*filter*/) const
{
    return true;
}

CBoundingBox3d CDrawingElement::GetBoundingBox() const
{
    CBoundingBox3d box;
    GetExtents(box);
    return box;
}

bool CDrawingElement::IsShown(ITarnisView* view) const
{
    // Hiding by lighting mode wins even over selection. Otherwise a selected element is drawn even
    // when it is hidden.
    if (view != nullptr && view->IsHiddenByLightingMode(this)) {
        return false;
    }
    if (IsSelected()) {
        return true;
    }
    return !IsHidden(view);
}

bool CDrawingElement::IsHidden(ITarnisView* view) const
{
    // An element's own hidden flag hides it unless the view shows hidden geometry. Without that
    // flag the layer decides, and showing hidden geometry does not override a hidden layer.
    if (!IsHiddenFlagSet()) {
        return IsLayerHidden(view);
    }
    return !(view != nullptr && ShowsHiddenGeometry(view));
}

bool CDrawingElement::IsLayerHidden(ITarnisView* view) const
{
    // The layer is looked for in this order: the element's own layer, then the view's current
    // layer, then the current manager's default layer. When none is found the element counts as
    // not hidden.
    CLayer* layer = m_layer;
    if (layer == nullptr && view != nullptr) {
        layer = view->GetCurrentLayer();
    }
    if (layer == nullptr) {
        CLayerManager* layers = GetCurrentLayerManager();
        layer = layers != nullptr ? layers->GetDefaultLayer() : nullptr;
    }
    return layer != nullptr && layer->IsHidden();
}

bool CDrawingElement::IsSelectedBy(IPickHelper* selector, const CInstancePath* /*path*/) const
{
    const CBoundingBox3d box = GetBoundingBox();
    // An empty box, as the base class's extents give, is never selected. Otherwise all eight
    // corners must pass the selector's test.
    if (selector == nullptr || box.IsEmpty()) {
        return false;
    }
    for (int corner = 0; corner < 8; ++corner) {
        if (!selector->TestPoint(box.GetCorner(corner))) {
            return false;
        }
    }
    return true;
}

int CDrawingElement::IntersectLine(const CLine3d& /*line*/, CPoint3d& /*point*/) const
{
    return 0;
}

bool CDrawingElement::IntersectPickRay(const CBoundedLine3d& /*ray*/, double /*pixelScale*/,
                                       CPoint3d& /*hitPoint*/, double& /*hitParameter*/,
                                       CInstancePath* /*hitPath*/, bool /*skipHidden*/) const
{
    return false;
}

bool CDrawingElement::IsOnPathWithFlag(ITarnisView* view, std::uint32_t bit) const
{
    if (view == nullptr) {
        return false;
    }
    const CInstancePath& path = view->GetInstancePath();
    // The path is walked from its last entry to its first, and any drawing element on it that
    // carries the bit is enough.
    for (int i = path.GetCount() - 1; i >= 0; --i) {
        const CDrawingElement* instance = AsDrawingElement(path.GetAt(i));
        if (instance != nullptr && instance->HasFlag(bit)) {
            return true;
        }
    }
    return false;
}

bool CDrawingElement::IsOnSelectedPath(ITarnisView* view) const
{
    return IsOnPathWithFlag(view, kFlagSelected);
}

bool CDrawingElement::IsUnderFlaggedInstance(ITarnisView* view) const
{
    return IsOnPathWithFlag(view, kFlagSecondHighlight);
}

bool CDrawingElement::IsUnderHiddenInstance(ITarnisView* view) const
{
    return IsOnPathWithFlag(view, kFlagHidden);
}

void CDrawingElement::SetFlagBits(std::uint32_t bits, bool on)
{
    // No undo record is made here, so callers that need undo use SetFlagRecorded. The generation
    // advances only when the word really changes, so setting an already-set bit costs no redraw.
    const std::uint32_t old = m_flags;
    if (on) {
        m_flags |= bits;
    } else {
        m_flags &= ~bits;
    }
    if (m_flags != old) {
        CDrawingGeneration::Advance();
    }
}

void CDrawingElement::SetFlagRecorded(std::uint32_t bit, bool on)
{
    // An unchanged flag returns before RecordChange, so no empty undo step is recorded.
    if (HasFlag(bit) == on) {
        return;
    }
    RecordChange(true);
    SetFlagBits(bit, on);
}

void CDrawingElement::SetHidden(bool hidden)
{
    SetFlagRecorded(kFlagHidden, hidden);
}

void CDrawingElement::SetCastsShadows(bool casts)
{
    SetFlagRecorded(kFlagCastsShadows, casts);
}

void CDrawingElement::SetSoft(bool soft)
{
    SetFlagRecorded(kFlagSoft, soft);
}

void CDrawingElement::SetSmooth(bool smooth)
{
    SetFlagRecorded(kFlagSmooth, smooth);
}

bool CDrawingElement::CanHaveMaterial() const
{
    return true;
}

CMaterial* CDrawingElement::GetMaterial() const
{
    return m_material;
}

void CDrawingElement::SetMaterial(CMaterial* material)
{
    // Between the old and the new material, this element's use is moved with undo records: one use
    // is removed from the old material and one is added to the new.
    if (!CanHaveMaterial() || material == m_material) {
        return;
    }
    RecordChange(true);
    if (m_material != nullptr) {
        m_material->RemoveUse(true);
    }
    m_material = material;
    if (m_material != nullptr) {
        m_material->AddUse(true);
    }
}

void CDrawingElement::SetMaterialByColour(CColor color, bool record)
{
    if (color.GetValue() == 0 || !CanHaveMaterial()) {
        return;
    }
    // A plain-colour material of the same colour is kept. A zero colour, or no current manager,
    // leaves the material as it is.
    if (m_material != nullptr && m_material->IsPlainColor() && m_material->GetColorValue() == color) {
        return;
    }
    CMaterialManager* materials = GetCurrentMaterialManager();
    if (materials == nullptr) {
        return;
    }
    if (record) {
        RecordChange(true);
    }
    if (m_material != nullptr) {
        m_material->RemoveUse(record);
    }
    // The manager either returns a plain-colour material it already holds for this colour or makes
    // one, so elements of one colour share a material.
    m_material = materials->FindOrCreateColorMaterial(color);
    if (m_material != nullptr) {
        m_material->AddUse(record);
    }
}

CColor CDrawingElement::GetMaterialColor() const
{
    if (m_material == nullptr) {
        return CColor();
    }
    // A plain-colour material answers with its stored colour value, and any other material answers
    // with its display colour. No material gives the default CColor.
    return m_material->IsPlainColor() ? m_material->GetColorValue() : m_material->GetColor();
}

CMaterial* CDrawingElement::GetDisplayMaterial(ITarnisView* view) const
{
    // When not colouring by layer, the element's own material is used, or the view's current
    // material when it has none.
    if (!ColorsByLayer(view)) {
        if (m_material != nullptr) {
            return m_material;
        }
        return view != nullptr ? view->GetCurrentMaterial() : nullptr;
    }
    CLayer* layer = GetEffectiveLayer();
    // When colouring by layer, an element on the default layer takes the view's current layer, if
    // the view has one.
    if (CLayer::IsDefaultLayer(layer) && view != nullptr && view->GetCurrentLayer() != nullptr) {
        layer = view->GetCurrentLayer();
    }
    return layer != nullptr ? layer->GetMaterial() : nullptr;
}

bool CDrawingElement::UsesDefaultLayer() const
{
    return m_layer == nullptr;
}

CLayer* CDrawingElement::GetEffectiveLayer() const
{
    if (m_layer != nullptr) {
        return m_layer;
    }
    CLayerManager* layers = nullptr;
    // The model's layer manager is preferred. The current manager is used only for an element
    // outside any model.
    if (CTarnwickModel* model = GetModel()) {
        layers = model->GetLayerManager();
    } else {
        layers = GetCurrentLayerManager();
    }
    return layers != nullptr ? layers->GetDefaultLayer() : nullptr;
}

void CDrawingElement::SetLayer(CLayer* layer)
{
    // Mapping the default layer to null keeps one form for it. Setting the default layer on an
    // element that already has none records nothing.
    if (CLayer::IsDefaultLayer(layer)) {
        layer = nullptr;
    }
    if (layer == m_layer) {
        return;
    }
    RecordChange(true);
    m_layer = layer;
}

void CDrawingElement::EraseFromComponent(CComponent* component)
{
    if (component != nullptr) {
        component->EraseEntity(this);
    }
}

void CDrawingElement::CopyPropertiesFrom(const CDrawingElement* other)
{
    if (other == nullptr) {
        return;
    }
    // The receives-shadows flag has no setter of its own here, so all four flags go through
    // SetFlagRecorded. The second-highlight flag is not copied.
    for (const std::uint32_t bit : {kFlagHidden, kFlagCastsShadows, kFlagReceivesShadows, kFlagSoft}) {
        SetFlagRecorded(bit, other->HasFlag(bit));
    }
    SetSmooth(other->IsSmooth());
    SetMaterial(other->GetMaterial());
    // The other element's effective layer is passed, and SetLayer turns a default layer back into
    // null.
    SetLayer(other->GetEffectiveLayer());
    CopyAttributesFrom(other, false);
}

void CDrawingElement::InstanceHook(ITarnisView* /*view*/)
{
}

bool CDrawingElement::IsInstance() const
{
    return false;
}

const CComponent* CDrawingElement::GetNestedComponent() const
{
    return nullptr;
}

bool CDrawingElement::ExportTessellation(IExportSink* /*sink*/)
{
    return true;
}

void CDrawingElement::NotifyGeometryChanged()
{
    OnGeometryChanged();
}

void CDrawingElement::NotifyDependents()
{
}

void CDrawingElement::ApplyColor(ITarnisView* view, CColor color)
{
    // A zero colour leaves the view's current colour in place.
    if (view != nullptr && color.GetValue() != 0) {
        view->SetColor(color);
    }
}

void CDrawingElement::ApplyMaterial(ITarnisView* view)
{
    ApplyColor(view, GetDrawColor(view));
}

CColor CDrawingElement::GetForegroundColor(ITarnisView* view) const
{
    return view != nullptr ? view->GetForegroundColor() : CColor(0, 0, 0, 255);
}

bool CDrawingElement::IsHighlighted(ITarnisView* view) const
{
    // With the new highlight preference, an element is also highlighted when an instance above it
    // on the view's path is selected.
    return CanHighlight() && (IsSelected() || (UsesNewComponentHighlight() && IsOnSelectedPath(view)));
}

CColor CDrawingElement::GetDrawColor(ITarnisView* view) const
{
    CColor color;
    if (IsHighlighted(view)) {
        // The second selection colour is used when the element or any instance on its path carries
        // the second-highlight flag.
        const bool second = HasFlag(kFlagSecondHighlight) || IsUnderFlaggedInstance(view);
        color = second ? GetSecondSelectionColor(view) : GetSelectionColor(view);
    } else {
        const CMaterial* material = GetDisplayMaterial(view);
        color = material != nullptr ? material->GetColor() : CColor();
        // A material colour equal to the background is swapped for the foreground so the element
        // stays visible. This is not done when colouring by layer, where the layer's colour stands
        // as it is.
        if (view != nullptr && !ColorsByLayer(view) && color == view->GetBackgroundColor()) {
            color = GetForegroundColor(view);
        }
    }
    // A zero colour at this point, for example when there is no display material, is drawn in the
    // foreground colour.
    return color.GetValue() != 0 ? color : GetForegroundColor(view);
}

CColor CDrawingElement::GetOwnColor(IModelView* fallback) const
{
    // Only a plain-colour material gives the element's own colour. Otherwise the fallback view's
    // default material colour is used, or the default CColor when there is none.
    if (m_material != nullptr && m_material->IsPlainColor()) {
        return m_material->GetColorValue();
    }
    const CMaterial* fallbackMaterial = fallback != nullptr ? fallback->GetDefaultMaterial() : nullptr;
    return fallbackMaterial != nullptr ? fallbackMaterial->GetColor() : CColor();
}

bool CDrawingElement::CanHighlight() const
{
    return true;
}

CDrawingElement* ReadDrawingElement(CArchive& ar)
{
    // The archive is asked for an object of this class, so the cast is to the class that was
    // requested.
    return static_cast<CDrawingElement*>(ar.ReadObject(RUNTIME_CLASS(CDrawingElement)));
}

bool CDrawingElement::Accept(IEntityVisitor* /*visitor*/)
{
    return true;
}
