// The record of a view page: the page part, the property mask, and what the mask
// selects, each part under the class version that brought it.

#include "annotations/sectionplane.h"
#include "document/animationseconds.h"
#include "document/layer.h"
#include "document/layermanager.h"
#include "document/renderingoptions.h"
#include "document/shadowinfo.h"
#include "document/tarniscs.h"
#include "document/versionmap.h"
#include "document/viewpage.h"
#include "foundation/versioninfo.h"
#include "model/entitylist.h"
#include "platform/archive.h"

void CViewPage::Serialize(CArchive& ar)
{
    if (ar.IsLoading()) {
        Read(ar);
    } else {
        Write(ar);
    }
}

void CViewPage::Write(CArchive& ar)
{
    // The base page part comes first, then the parts in mask-bit order, which is the order Read
    // takes them back in.
    CTarnwickPage::Serialize(ar);
    // A part whose object is missing is not stored, and the page stops claiming it.
    if (m_renderingOptions == nullptr) {
        m_propertyMask &= ~kRenderingOptions;
    }
    if (m_shadowInfo == nullptr) {
        m_propertyMask &= ~kShadowSettings;
    }
    if (m_axes == nullptr) {
        m_propertyMask &= ~kAxes;
    }
    ar << m_propertyMask;
    // Format 3000 stores the camera in place rather than as an object reference, and it has no
    // time fields.
    const bool oldest = GetSaveFormat() == kSaveFormat3000;
    if (Has(kCamera)) {
        if (oldest) {
            m_camera.Serialize(ar);
        } else {
            ar.WriteObject(&m_camera);
        }
    }
    if (Has(kRenderingOptions)) {
        m_renderingOptions->Serialize(ar);
    }
    if (Has(kShadowSettings)) {
        m_shadowInfo->Serialize(ar);
        // The shadow display switch follows the shadow settings; Read takes it only from class
        // version 2 on.
        ArchiveWriteBool(ar, m_shadowInfo->IsDisplayShadows());
    }
    if (Has(kAxes)) {
        m_axes->Serialize(ar);
        ArchiveWriteBool(ar, m_axesDisplayed);
    }
    if (Has(kHiddenElements)) {
        WriteReferences(ar, m_hidden);
    }
    if (Has(kVisibleLayers)) {
        WriteLayers(ar);
    }
    if (Has(kSectionPlanes)) {
        WriteReferences(ar, m_sectionPlanes);
    }
    // Both flags are always written; Read keeps the page's current values for records below class
    // version 3 or 6.
    ArchiveWriteBool(ar, m_includedInAnimation);
    ArchiveWriteBool(ar, m_secondSwitch);
    if (!oldest) {
        ar << m_transitionTime << m_slideTime;
    }
}

void CViewPage::WriteLayers(CArchive& ar) const
{
    if (GetSaveFormat() != kSaveFormat3000) {
        WriteReferences(ar, m_layers);
        return;
    }
    // The oldest format lists only the layers whose stored page state is hidden.
    std::vector<CLayer*> marked;
    for (CLayer* layer : m_layers) {
        if ((layer->GetPageFlags() & CLayer::kPageHidden) != 0) {
            marked.push_back(layer);
        }
    }
    WriteReferences(ar, marked);
}

void CViewPage::Read(CArchive& ar)
{
    // The version comes from the loaded version map, so the file's map must be installed before
    // the page is read; with none it is the class's registered schema.
    const int version = GetLoadedClassVersion(RUNTIME_CLASS(CViewPage));
    CTarnwickPage::Serialize(ar);
    ar >> m_propertyMask;
    if (Has(kCamera)) {
        ReadCamera(ar, version < 7, m_camera);
    }
    ReadSettings(ar, version);
    ReadHiddenElements(ar);
    ReadLayers(ar, version);
    ReadSectionPlanes(ar, version);
    if (version >= 3) {
        m_includedInAnimation = ArchiveReadBool(ar);
    }
    if (version >= 6) {
        m_secondSwitch = ArchiveReadBool(ar);
    }
    // Records before version 8 carry no transition time, so -1 makes GetTransitionTime fall back
    // to the page options' time.
    m_transitionTime = -1.0;
    if (version >= 8) {
        ar >> m_transitionTime;
        MendPageSeconds(m_transitionTime);
    }
    if (version >= 9) {
        ar >> m_slideTime;
        MendPageSeconds(m_slideTime);
    }
}

void CViewPage::ReadSettings(CArchive& ar, int version)
{
    // An owned object is made only when the page lacks one and is then filled in place.
    if (Has(kRenderingOptions)) {
        if (m_renderingOptions == nullptr) {
            m_renderingOptions = new CRenderingOptions;
        }
        m_renderingOptions->Serialize(ar);
    }
    if (Has(kShadowSettings)) {
        if (m_shadowInfo == nullptr) {
            m_shadowInfo = new CShadowInfo;
        }
        m_shadowInfo->Serialize(ar);
        if (version >= 2) {
            // Records below version 2 leave the shadow object's own display value.
            m_shadowInfo->SetDisplayShadowsQuiet(ArchiveReadBool(ar));
        }
    }
    if (Has(kAxes)) {
        if (m_axes == nullptr) {
            m_axes = new CTarnisCS;
        }
        m_axes->Serialize(ar);
        m_axesDisplayed = ArchiveReadBool(ar);
    }
}

// The page's lists keep every entry as read: a later record may yet take up what an
// entry's reference made (the page may come first, named by a relationship or a text).
// SettleAfterRead leaves out, once the read is done, what then belongs to nothing.
void CViewPage::ReadHiddenElements(CArchive& ar)
{
    // Both are emptied so the list and the membership set start in step; with the bit clear the
    // page hides nothing.
    m_hidden.clear();
    m_hiddenSet.clear();
    if (!Has(kHiddenElements)) {
        return;
    }
    const std::int32_t count = ReadReferenceCount(ar);
    for (std::int32_t i = 0; i < count; ++i) {
        // NoteHeldElsewhere receives the object-map count from before this reference, which
        // separates the entries the reference added from those already there.
        const UINT known = ar.GetMapCount();
        CDrawingElement* element = ReadHiddenElementObject(ar);
        ar.NoteHeldElsewhere(known);
        if (element != nullptr) {
            // A reference repeated in the file yields one entry, because AddHiddenElement adds an
            // element only once.
            AddHiddenElement(element);
        }
    }
}

void CViewPage::ReadLayers(CArchive& ar, int version)
{
    m_layers.clear();
    // Version 0 records have no layer list, even when the mask bit is set.
    if (version < 1 || !Has(kVisibleLayers)) {
        return;
    }
    const std::int32_t count = ReadReferenceCount(ar);
    for (std::int32_t i = 0; i < count; ++i) {
        CLayer* layer = nullptr;
        const UINT known = ar.GetMapCount();
        ArchiveReadLayer(ar, layer);
        ar.NoteHeldElsewhere(known);
        if (layer != nullptr) {
            m_layers.push_back(layer);
        }
    }
}

void CViewPage::ReadSectionPlanes(CArchive& ar, int version)
{
    m_sectionPlanes.clear();
    // Records before class version 4 hold no section planes, even when the bit is set.
    if (!Has(kSectionPlanes) || version < 4) {
        return;
    }
    // Version 4 holds one plane, kept as read (null included).
    const std::int32_t count = version == 4 ? 1 : ReadReferenceCount(ar);
    for (std::int32_t i = 0; i < count; ++i) {
        const UINT known = ar.GetMapCount();
        CSectionPlane* plane = ReadSectionPlane(ar);
        ar.NoteHeldElsewhere(known);
        if (plane != nullptr || version == 4) {
            m_sectionPlanes.push_back(plane);
        }
    }
}

std::size_t CViewPage::SettleAfterRead(const std::function<bool(const CEntity*)>& held)
{
    const std::size_t before = m_hidden.size() + m_layers.size() + m_sectionPlanes.size();
    // An element goes only when it is not held, and it leaves the set in the same step, so list
    // and set stay matched.
    std::erase_if(m_hidden, [this, &held](const CDrawingElement* element) {
        return !held(element) && m_hiddenSet.erase(element) != 0;
    });
    std::erase_if(m_layers, [&held](const CLayer* layer) {
        return dynamic_cast<const CLayerManager*>(layer->GetParent()) == nullptr || !held(layer);
    });
    // One version-4 entry stays, null when its plane belongs to no component.
    const bool single = m_sectionPlanes.size() == 1 && GetLoadedClassVersion(RUNTIME_CLASS(CViewPage)) == 4;
    std::size_t nulled = 0;
    for (CSectionPlane*& plane : m_sectionPlanes) {
        if (plane != nullptr && !held(plane)) {
            plane = nullptr;
            ++nulled;
        }
    }
    if (!single) {
        std::erase(m_sectionPlanes, nullptr);
    }
    // Nulled version-4 entries stay in the list, so they are added to the size difference. For
    // example, 3 hidden elements with 1 dropped, 2 layers kept and one unheld version-4 plane give
    // 6 - 5 + 1 = 2.
    return before - (m_hidden.size() + m_layers.size() + m_sectionPlanes.size()) + (single ? nulled : 0);
}
