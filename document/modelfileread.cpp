// Reading the model file's frame: the top-level record field by field with its
// version gates, and the header-only reader that previews use.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <unordered_map>
#include <unordered_set>

#include "annotations/dimensionstyle.h"
#include "annotations/text.h"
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
#include "document/fontmanager.h"
#include "document/layer.h"
#include "document/layermanager.h"
#include "document/loadsession.h"
#include "document/material.h"
#include "document/materialmanager.h"
#include "document/meshreadsums.h"
#include "document/modelpages.h"
#include "document/optionsmanager.h"
#include "document/orphanuses.h"
#include "document/pagelist.h"
#include "document/readleftovers.h"
#include "document/renderingoptions.h"
#include "document/shadowinfo.h"
#include "document/tarniscs.h"
#include "document/tarnwickmodel.h"
#include "document/tarnwickpage.h"
#include "document/twfont.h"
#include "document/versionmap.h"
#include "document/viewpage.h"
#include "foundation/flagguard.h"
#include "foundation/modelid.h"
#include "foundation/repairnotes.h"
#include "model/attribute.h"
#include "model/attributecontainer.h"
#include "model/curve.h"
#include "model/curveregistry.h"
#include "model/drawingelement.h"
#include "model/edge.h"
#include "model/enumedge.h"
#include "model/face.h"
#include "model/entitylist.h"
#include "model/undosuspender.h"
#include "model/vertex.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/heapprefaulter.h"

namespace {

// Version gates of the top-level record on the file version number.
constexpr int kFvIdentifier = 1046;
constexpr int kFvVersionMap = 1022;
constexpr int kFvBehavior = 1055;
constexpr int kFvDescription = 1059;
constexpr int kFvRendering = 1023;
constexpr int kFvOldPages = 1043;
constexpr int kFvOldStrings = 1047;
constexpr int kFvOldMaterials = 1054;
constexpr int kFvDrawingAxes = 1154;
constexpr int kFvReserved = 1199;

const char* const kMagic = "Tarnwick Model";
const char* const kOldMagic = "eTarnis page";

// Reads up to size bytes of the header; false when the file ends first.
bool ReadHeaderBytes(CArchive& ar, void* data, UINT size)
{
    return ar.Read(data, size) == size;
}

// Reads the header string the way strings are read, but a length that no header has
// means another kind of file (a text file's first letter read as a length), not a model
// cut short; so does a file that ends before the header's text begins (an empty file, a
// lone length). A header whose text runs out is a model cut short.
bool ReadsModelMagic(CArchive& ar)
{
    BYTE first = 0;
    if (!ReadHeaderBytes(ar, &first, 1)) {
        return false;
    }
    bool wide = false;
    ULONGLONG length = first;
    if (first == 0xFF) {
        BYTE word[2] = {};
        if (!ReadHeaderBytes(ar, word, 2)) {
            return false;
        }
        const WORD value = static_cast<WORD>(word[0] | (word[1] << 8));
        wide = value == 0xFFFE;
        if (wide) {
            BYTE units = 0;
            if (!ReadHeaderBytes(ar, &units, 1)) {
                return false;
            }
            length = units;
        } else {
            length = value;
        }
    }
    const ULONGLONG lengths[] = {std::strlen(kMagic), std::strlen(kOldMagic)};
    if (length != lengths[0] && length != lengths[1]) {
        return false;
    }
    std::string bytes(static_cast<std::size_t>(length * (wide ? 2 : 1)), '\0');
    const UINT read = ar.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    if (read == 0) {
        return false;
    }
    if (read != bytes.size()) {
        AfxThrowArchiveException(CArchiveException::endOfFile);
    }
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += wide ? 2 : 1) {
        if (wide && bytes[i + 1] != 0) {
            return false;
        }
        text += bytes[i];
    }
    return text == kMagic || text == kOldMagic;
}

// Fields 3 to 5: the identifier and a dropped string (from 1046), the time stamp.
void ReadIdentifierAndStamp(CArchive& ar, int fileVersion, GUID& id)
{
    if (fileVersion >= kFvIdentifier) {
        SerializeGuid(id, ar);
        (void)ArchiveReadString(ar);
    }
    LONGLONG stamp = 0;
    ar >> stamp;
}

// A model takes about three times its file in memory.
std::uint64_t ExpectedHeapGrowth(const CArchive& ar)
{
    const ULONGLONG remaining = ar.GetRemainingBytes();
    constexpr ULONGLONG kGrowth = 3;
    return remaining > std::numeric_limits<std::uint64_t>::max() / kGrowth ? std::numeric_limits<std::uint64_t>::max()
                                                                          : remaining * kGrowth;
}

// Field 6: the file's map; an empty one stands in for files older than maps. A map
// the file asks too much of is dropped (the archive may still hand it out) and null
// returned with tooNew set.
CVersionMap* ReadFileVersionMap(CArchive& ar, int fileVersion, bool& tooNew)
{
    CVersionMap* map = nullptr;
    if (fileVersion >= kFvVersionMap) {
        ReadVersionMapObject(ar, map);
    } else {
        map = new CVersionMap;
    }
    tooNew = FileNeedsNewerVersion(map);
    if (tooNew) {
        if (fileVersion >= kFvVersionMap) {
            ar.DeleteWhenClosed(map);
        } else {
            delete map;
        }
        return nullptr;
    }
    return map;
}

// An empty picture is dropped; one that did not decode stays, its bytes to be written
// back. The archive may still hand the dropped one out.
CDib* ReadPreview(CArchive& ar)
{
    CDib* preview = nullptr;
    ArchiveReadDib(ar, preview);
    if (preview != nullptr && !preview->HasContent()) {
        ar.DeleteWhenClosed(preview);
        preview = nullptr;
    }
    return preview;
}

// What follows the model's record. Zero counts, empty strings and null references are
// all valid, so a run of zeros in the middle of a file can end every record early
// without a complaint: these bytes are then the only trace of the damage.
std::uint64_t UnreadBytes(const CArchive& ar)
{
    const ULONGLONG remaining = ar.GetRemainingBytes();
    // A stream without a length cannot tell.
    return remaining == std::numeric_limits<ULONGLONG>::max() ? 0 : remaining;
}

// Whether the view may show shadows: the model's settings show them, or a page's own
// settings do, which the view takes on when the page is shown.
bool ShowsShadowsAnywhere(const CShadowInfo* shadow, const CPageList* pages)
{
    if (shadow != nullptr && shadow->IsDisplayShadows()) {
        return true;
    }
    if (pages == nullptr) {
        return false;
    }
    return std::any_of(pages->GetPages().begin(), pages->GetPages().end(), [](const CTarnwickPage* page) {
        const auto* view = dynamic_cast<const CViewPage*>(page);
        return view != nullptr && view->GetShadowInfo() != nullptr && view->GetShadowInfo()->IsDisplayShadows();
    });
}

// What a record that only names an entity (a text's point, a relationship's end, a
// path's placement) can stand on: an element other than a component, a vertex or a
// curve of the model, a page, a watermark, a layer, a material or a font. Anything else
// (an attribute, a container, a loop, a definition, a style) it reads as null: nothing
// it does could use one, and the model could not tell when to free it.
bool MayBeNamed(const CObject* object)
{
    if (const auto* element = dynamic_cast<const CDrawingElement*>(object)) {
        return dynamic_cast<const CComponent*>(element) == nullptr;
    }
    return dynamic_cast<const CVertex*>(object) != nullptr || dynamic_cast<const CCurve*>(object) != nullptr ||
           dynamic_cast<const CTarnwickPage*>(object) != nullptr || dynamic_cast<const CWatermark*>(object) != nullptr ||
           dynamic_cast<const CLayer*>(object) != nullptr || dynamic_cast<const CMaterial*>(object) != nullptr ||
           dynamic_cast<const CTwFont*>(object) != nullptr;
}

// What the end-of-read walk may keep for a naming reference: vertices, pages,
// watermarks, curves and drawing elements.
bool MayBeKeptForAName(const CObject* object)
{
    return dynamic_cast<const CDrawingElement*>(object) != nullptr || dynamic_cast<const CVertex*>(object) != nullptr ||
           dynamic_cast<const CCurve*>(object) != nullptr || dynamic_cast<const CTarnwickPage*>(object) != nullptr ||
           dynamic_cast<const CWatermark*>(object) != nullptr;
}

// Every object of those kinds that a naming reference made (with what it made nested),
// each once, in the order read. Found while the attributes a read left are still there:
// the walk that keeps them comes after the attributes and the curves are settled, and
// looks only at these. A curve only when the reference names it: one made for an edge it
// names is the edge's, and goes when the curves are joined up if no edge takes it. Then
// what other references made that only a name kept (CReadLeftovers::GetKeptForNames).
std::vector<CObject*> MadeByNamingReferences(const CArchive& ar, const std::vector<CObject*>& keptForNames)
{
    // A reference whose record went (with a dropped component) names nothing any more.
    std::vector<CArchive::NamedRange> ranges = ar.GetNamedObjects();
    std::erase_if(ranges, [&ar](const CArchive::NamedRange& range) { return ar.HasLostItsHolder(range); });
    std::vector<UINT> namedFirst;
    namedFirst.reserve(ranges.size());
    for (const CArchive::NamedRange& range : ranges) {
        namedFirst.push_back(range.first);
    }
    std::sort(namedFirst.begin(), namedFirst.end());
    std::sort(ranges.begin(), ranges.end(),
              [](const CArchive::NamedRange& a, const CArchive::NamedRange& b) { return a.first < b.first; });
    std::vector<CObject*> made;
    UINT next = 0;
    for (const CArchive::NamedRange& range : ranges) {
        for (UINT i = std::max(range.first, next); i <= range.last; ++i) {
            CObject* object = ar.GetLoadedObject(i);
            if (object == nullptr || !MayBeKeptForAName(object)) {
                continue;
            }
            if (dynamic_cast<const CCurve*>(object) == nullptr ||
                std::binary_search(namedFirst.begin(), namedFirst.end(), i)) {
                made.push_back(object);
            }
        }
        next = std::max(next, range.last + 1);
    }
    std::vector<const CObject*> sorted(made.begin(), made.end());
    std::sort(sorted.begin(), sorted.end());
    for (CObject* object : keptForNames) {
        if (MayBeKeptForAName(object) && !std::binary_search(sorted.begin(), sorted.end(), object)) {
            made.push_back(object);
        }
    }
    return made;
}

// Whether the model holds the entity once the read has decided what goes: it has a holder,
// and each holder up from it stays, up to the root component.
bool HeldThroughItsHolders(const CArchive& ar, const CEntity* entity, const CComponent* root)
{
    return entity->GetParent() != nullptr && TopHolderUnlessDropped(ar, entity) == root;
}

// A page's lists keep every entry until the read has decided what goes and what the model
// adopts; then an entry that names what the model does not hold is left out, and counted.
std::size_t SettlePages(const CArchive& ar, const CComponent* root)
{
    const auto held = [&ar, root](const CEntity* entity) { return HeldThroughItsHolders(ar, entity, root); };
    std::size_t leftOut = 0;
    for (const UINT i : ar.GetNotedObjects()) {
        if (auto* page = dynamic_cast<CViewPage*>(ar.GetLoadedObject(i))) {
            leftOut += page->SettleAfterRead(held);
        }
    }
    return leftOut;
}

// A placement joins the list of the definition it names as its record is read, but a
// later step may change that list (an old definition record stored a list of its own,
// which used to replace the placements read inside the record). What counts is what each
// placement the read kept names, once the read has dropped what it drops: every
// definition the read made lists those placements once each, and nothing else. A
// definition that went from a list first would otherwise be freed as placed nowhere
// while a placement still named it.
void SettlePlacementLists(const CArchive& ar)
{
    std::vector<CComponentDefinition*> definitions;
    std::vector<CComponentInstance*> placements;
    for (const UINT i : ar.GetNotedObjects()) {
        CObject* object = ar.GetLoadedObject(i);
        if (auto* placement = dynamic_cast<CComponentInstance*>(object)) {
            placements.push_back(placement);
        } else if (auto* definition = dynamic_cast<CComponentDefinition*>(object)) {
            definitions.push_back(definition);
        }
    }
    std::unordered_map<const CComponentDefinition*, std::vector<CComponentInstance*>> naming;
    naming.reserve(definitions.size());
    for (CComponentInstance* placement : placements) {
        if (const CComponentDefinition* definition = placement->GetDefinition()) {
            naming[definition].push_back(placement);
        }
    }
    const std::vector<CComponentInstance*> none;
    for (CComponentDefinition* definition : definitions) {
        const auto found = naming.find(definition);
        definition->SettleInstances(found != naming.end() ? found->second : none);
    }
}

}  // namespace

void CTarnwickModel::Serialize(CArchive& ar)
{
    if (ar.IsLoading()) {
        ReadModelFile(ar);
    } else {
        WriteModelFile(ar);
    }
}

void CTarnwickModel::ReadModelFile(CArchive& ar)
{
    // A model file is one top-level record on an archive of its own. A model that a
    // file names inside another record (the archive made it, so the table is not empty)
    // is refused: its read would discard, or run into, the objects of the outer read.
    if (ar.GetMapCount() != 0) {
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    }
    const CurrentModelScope scope;
    MakeCurrent();
    const CFlagGuard reading(m_readingFile);
    const CUndoSuspender suspender;
    // Pages made while the file is read are announced once, when the windows resynchronise.
    const PageNotificationSuppression quietPages;
    m_loadStatus = kLoadOk;
    m_unreadBytes = 0;
    m_leftOutEntries = 0;
    m_textsAwaitStyleFont = false;
    if (!ReadsModelMagic(ar)) {
        m_loadStatus = kLoadNotAModel;
        return;
    }
    const CHeapPrefaulter prefaulter(ExpectedHeapGrowth(ar));
    // What the records mend is said once per kind for the whole file.
    const CRepairNotes notes;
    // The large lists' sums, for the count once the entities are read.
    const CMeshReadSums::CReadScope readSums;
    // Attribute containers too: a failed read frees them, and a member of the model read
    // in place must forget its own first (CLoadSession). Placements and definitions: the
    // end of the read settles which placements each definition lists.
    ar.NoteObjectsOf({RUNTIME_CLASS(CTwFont), RUNTIME_CLASS(CMaterial), RUNTIME_CLASS(CLayer),
                      RUNTIME_CLASS(CAttributeContainer), RUNTIME_CLASS(CComponentDefinition),
                      RUNTIME_CLASS(CComponentInstance), RUNTIME_CLASS(CViewPage)});
    ar.SetNameable(&MayBeNamed);
    CLoadSession session(this, ar);
    int modelVersion = 0;
    std::vector<CObject*> named;
    std::vector<const CObject*> namedEarlier;
    try {
        m_versionInfo.Serialize(ar);
        SetFileVersionInfo(m_versionInfo);
        const int fileVersion = m_versionInfo.GetBuildNumber();
        ReadIdentifierAndStamp(ar, fileVersion, m_modelId);
        bool tooNew = false;
        CVersionMap* map = ReadFileVersionMap(ar, fileVersion, tooNew);
        if (tooNew) {
            m_loadStatus = kLoadNeedsNewerVersion;
            session.Commit();
            return;
        }
        session.InstallVersionMap(map);
        modelVersion = GetLoadedClassVersion(RUNTIME_CLASS(CTarnwickModel));
        EmptyBeforeReading();
        DropStyleFontsOfEmptyModel();
        ReadVersionedFields(ar, fileVersion, modelVersion, session);
        // Who holds what is known only now that every record is read: first what goes and
        // what the model adopts is decided, then what names settles against what stays.
        CReadLeftovers leftovers(ar, m_looseVertices, m_watermarks);
        (void)leftovers.Drop();
        AdoptOrphans(ar);
        SettlePlacementLists(ar);
        m_leftOutEntries += SettlePages(ar, m_rootComponent);
        m_rootComponent->CheckNestingAfterRead(ar);
        named = MadeByNamingReferences(ar, leftovers.GetKeptForNames());
        namedEarlier = ar.GetStillNamedEarlier();
        if (ar.MayHaveLeftObjects()) {
            EraseUnheldAttributes(ar);
        }
        session.Commit();
    } catch (...) {
        session.Discard();
        m_leftOutEntries = 0;
        throw;
    }
    // From here the model owns everything the read made, and erasing (orphan edges of
    // curves) may leave freed objects in the archive's table.
    FinishReading(modelVersion, named, std::move(namedEarlier));
    m_unreadBytes = UnreadBytes(ar);
}

// named: what naming references made; namedEarlier: what they named that other records
// had made before them.
void CTarnwickModel::FinishReading(int modelVersion, const std::vector<CObject*>& named,
                                   std::vector<const CObject*> namedEarlier)
{
    try {
        std::vector<const CObject*> sortedMade(named.begin(), named.end());
        std::sort(sortedMade.begin(), sortedMade.end());
        namedEarlier.insert(namedEarlier.end(), sortedMade.begin(), sortedMade.end());
        std::sort(namedEarlier.begin(), namedEarlier.end());
        namedEarlier.erase(std::unique(namedEarlier.begin(), namedEarlier.end()), namedEarlier.end());
        // The curves are joined up or dissolved first, sparing whatever a record names:
        // who holds what the naming references made is known only then.
        const CCurveRegistry::Outcome curves = CCurveRegistry::Resolve(modelVersion >= 1, namedEarlier);
        KeepWhatOnlyReferencesName(named, curves.joined);
        KeepWhatTheCurvesSpared(curves.sparedCurves, curves.sparedEdges, sortedMade);
        KeepTheEdgesOfNamedFaces();
        if (m_textStyle != nullptr) {
            m_textStyle->EnsureFont();
            GiveStyleFontToTextsWithout();
        }
        SetLoadedVersionMap(nullptr);
        if (m_rootComponent != nullptr) {
            m_rootComponent->PostLoad();
        }
    } catch (...) {
        SetLoadedVersionMap(nullptr);
        CCurveRegistry::Reset();
        throw;
    }
}

void CTarnwickModel::ReadVersionedFields(CArchive& ar, int fileVersion, int modelVersion, CLoadSession& session)
{
    if (modelVersion >= 7) {
        std::int32_t dropped[2] = {};
        ar >> dropped[0] >> dropped[1];
    }
    if (modelVersion >= 4) {
        SetPreviewImage(ReadPreview(ar));
        m_redefineThumbnail = ArchiveReadBool(ar);
    }
    if (fileVersion >= kFvBehavior) {
        m_behavior->Serialize(ar);
    }
    if (fileVersion >= kFvDescription) {
        m_description = ArchiveReadString(ar);
    }
    ReadCamera(ar, modelVersion <= 10, m_camera);
    if (fileVersion >= kFvRendering) {
        m_rendering->Serialize(ar);
    }
    ReadEntities(ar, fileVersion, modelVersion);
    if (modelVersion >= 2) {
        m_shadow->Serialize(ar);
        m_shadow->SetDisplayShadowsQuiet(m_rendering->IsDisplayShadowsMirror());
    }
    if (modelVersion >= 12) {
        modelpages::ReadPageList(ar, m_pageList);
    } else if (fileVersion >= kFvOldPages) {
        modelpages::ReadPageReferences(ar, m_pageList);
    }
    // Refused before anything is drawn: the first frame would draw every path, and the
    // shadows and lines of the model's or a page's settings.
    SetDrawingWork(CDrawingWork::Check(*m_rootComponent, ShowsShadowsAnywhere(m_shadow, m_pageList),
                                       CDrawingWork::ShownBy(m_rendering, m_shadow, m_pageList), ar));
    if (fileVersion >= kFvOldStrings && modelVersion < 6) {
        const std::int32_t count = ReadReferenceCount(ar);
        for (std::int32_t i = 0; i < count; ++i) {
            (void)ArchiveReadString(ar);
        }
    }
    if (fileVersion >= kFvOldMaterials && modelVersion < 3) {
        ReadOldMaterials(ar, session);
    }
    if (fileVersion >= kFvDrawingAxes) {
        m_drawingAxes->Serialize(ar);
    }
    if (fileVersion >= kFvReserved) {
        for (std::int32_t& word : m_reserved) {
            ar >> word;
        }
    }
    if (modelVersion >= 5) {
        m_options->Serialize(ar);
    }
    if (modelVersion >= 8) {
        m_dimensionStyle->Serialize(ar);
    }
    if (modelVersion >= 10) {
        m_textStyle->Serialize(ar);
    }
    if (modelVersion >= 9) {
        m_fontManager->Serialize(ar);
    }
}

// Runs before anything the read made may have been erased. Fonts, materials and layers
// end with the manager that holds them. One that the file
// names (a style's font, a face's material) but no manager of the file lists would be
// freed by nobody, and cannot be dropped while something refers to it: the model's
// own managers take it. So does a definition that only placements bring: the model's
// definition list takes it, and then the materials and layers of every definition's
// managers go to the model's.
void CTarnwickModel::AdoptOrphans(CArchive& ar)
{
    // The archive noted the objects of these classes as it read (a large model has
    // millions of others).
    std::vector<CLayer*> layers;
    std::vector<CMaterial*> materials;
    std::vector<CEntity*> fonts;
    bool definitionsListed = false;
    for (const UINT i : ar.GetNotedObjects()) {
        auto* entity = dynamic_cast<CEntity*>(ar.GetLoadedObject(i));
        if (entity == nullptr || entity->GetParent() != nullptr) {
            continue;
        }
        if (dynamic_cast<CTwFont*>(entity) != nullptr && m_fontManager != nullptr) {
            fonts.push_back(entity);
        } else if (auto* material = dynamic_cast<CMaterial*>(entity); material != nullptr) {
            materials.push_back(material);
        } else if (auto* layer = dynamic_cast<CLayer*>(entity); layer != nullptr) {
            layers.push_back(layer);
        } else if (auto* definition = dynamic_cast<CComponentDefinition*>(entity); definition != nullptr) {
            if (CDefinitionList* definitions = GetDefinitionList()) {
                definitions->Add(definition);
                definitionsListed = true;
            }
        }
    }
    if (!layers.empty() || !materials.empty() || !fonts.empty()) {
        DropOrphansOnlyWhatGoesUses(ar, layers, materials, fonts);
    }
    for (CEntity* font : fonts) {
        m_fontManager->Add(font);
    }
    // Taken as the save will list them, so that their pictures are what every later read shows.
    if (CMaterialManager* manager = GetMaterialManager(); manager != nullptr) {
        manager->AdoptMaterials(materials);
    }
    if (CLayerManager* manager = GetLayerManager(); manager != nullptr && !layers.empty()) {
        manager->AddLayers(layers);
    }
    if (TakeDefinitionsMaterialsAndLayers() || definitionsListed) {
        // Uses counted while the definitions were read went to managers they have left,
        // and the root's count never reached a definition no list held.
        const CUndoSuspender suspender;
        GetMaterialManager()->ResetUseCounts();
        m_rootComponent->RecountMaterialUses();
    }
}

// An orphan that only what the read drops uses goes with it: the model adopts what
// something it keeps holds, uses or names.
void CTarnwickModel::DropOrphansOnlyWhatGoesUses(CArchive& ar, std::vector<CLayer*>& layers,
                                                 std::vector<CMaterial*>& materials, std::vector<CEntity*>& fonts)
{
    std::vector<const CEntity*> orphans(layers.begin(), layers.end());
    orphans.insert(orphans.end(), materials.begin(), materials.end());
    orphans.insert(orphans.end(), fonts.begin(), fonts.end());
    const std::vector<const CObject*> inPlace{m_rootComponent, m_textStyle, m_dimensionStyle, m_drawingAxes,
                                              m_componentAxes};
    const COrphanUses uses(ar, orphans, inPlace);
    std::vector<CObject*> dropped;
    const auto sortOut = [&uses, &dropped](auto& list) {
        std::erase_if(list, [&uses, &dropped](auto* orphan) {
            if (uses.IsAdopted(orphan)) {
                return false;
            }
            dropped.push_back(orphan);
            return true;
        });
    };
    sortOut(layers);
    sortOut(materials);
    sortOut(fonts);
    if (!dropped.empty()) {
        CLoadSession::DropObjects(ar, std::move(dropped));
    }
}

// Any component's managers may list what an element of another component, or the root
// component itself, uses, and a manager frees what it lists when its component goes: the
// root's material, listed by a definition's manager, was freed with the definition while
// the root still used it. What the model shows and an element may use is the model's
// own managers' (as the validity check has it), which go after every component: the
// materials and layers that the definitions' managers list join them. A definition's
// manager keeps its own default layer, which no element names (an element on it names
// none). True when a material moved.
bool CTarnwickModel::TakeDefinitionsMaterialsAndLayers()
{
    CMaterialManager* materials = GetMaterialManager();
    CLayerManager* layers = GetLayerManager();
    if (materials == nullptr || layers == nullptr || GetDefinitionList() == nullptr) {
        return false;
    }
    std::vector<CMaterial*> movedMaterials;
    std::vector<CLayer*> moved;
    std::vector<CComponentDefinition*> pending = GetDefinitionList()->GetDefinitions();
    std::unordered_set<const CComponentDefinition*> seen;
    while (!pending.empty()) {
        CComponentDefinition* definition = pending.back();
        pending.pop_back();
        if (!seen.insert(definition).second) {
            continue;
        }
        const std::vector<CComponentDefinition*>& nested = definition->GetDefinitionList()->GetDefinitions();
        pending.insert(pending.end(), nested.begin(), nested.end());
        CMaterialManager& ownMaterials = *definition->GetMaterialManager();
        for (CMaterial* material : std::vector<CMaterial*>(ownMaterials.GetMaterials())) {
            ownMaterials.Remove(material);
            movedMaterials.push_back(material);
        }
        CLayerManager& ownLayers = *definition->GetLayerManager();
        for (CLayer* layer : std::vector<CLayer*>(ownLayers.GetLayers())) {
            if (!CLayer::IsDefaultLayer(layer)) {
                ownLayers.Remove(layer);
                moved.push_back(layer);
            }
        }
        // As a new definition's: a save read back gives the same.
        if (ownLayers.IsEmpty()) {
            ownLayers.EnsureDefaultLayer();
        }
    }
    // Their pictures shared by file name as the root's record will share them when the
    // save is read.
    materials->AdoptMaterials(movedMaterials);
    if (!moved.empty()) {
        layers->AddLayers(moved);
    }
    return !movedMaterials.empty();
}

// A record that only names an entity (a text's point, a relationship's end, a path's
// placement, an old dimension's vertex) may be the first to read it, and no record may
// take it up after. What that reference made would then be freed by no one, and cannot go
// with the read while the records that name it point at it: the model keeps what no
// component, list, edge or manager holds, and the rest is held by what the reference
// made. Runs once nothing more is joined, dissolved or erased, and goes by what holds
// each object then: a curve by the edges the read joined it up with, not by the count
// its record claims.
void CTarnwickModel::KeepWhatOnlyReferencesName(const std::vector<CObject*>& named,
                                                const std::vector<const CCurve*>& joinedCurves)
{
    if (named.empty()) {
        return;
    }
    // What is held already, looked up once per object: a file may bring many of each.
    KeptAlready kept;
    kept.curves.assign(joinedCurves.begin(), joinedCurves.end());
    kept.vertices.assign(m_looseVertices.begin(), m_looseVertices.end());
    kept.watermarks.assign(m_watermarks.begin(), m_watermarks.end());
    for (int i = 0; m_pageList != nullptr && i < m_pageList->GetCount(); ++i) {
        kept.pages.push_back(m_pageList->GetAt(i));
    }
    for (std::vector<const CObject*>* list : {&kept.vertices, &kept.watermarks, &kept.pages}) {
        std::sort(list->begin(), list->end());
    }
    for (CObject* object : named) {
        KeepIfOnlyNamed(object, kept);
    }
}

// A dissolved curve or a parentless edge that a record names stayed for that record:
// no edge uses such a curve and no component lists such an edge, so the model keeps them,
// the walk above those a naming reference made.
void CTarnwickModel::KeepWhatTheCurvesSpared(const std::vector<CCurve*>& curves, const std::vector<CEdge*>& edges,
                                             const std::vector<const CObject*>& sortedMade)
{
    const auto walked = [&sortedMade](const CObject* object) {
        return std::binary_search(sortedMade.begin(), sortedMade.end(), object);
    };
    for (CCurve* curve : curves) {
        if (!walked(curve)) {
            m_namedOnly.push_back(curve);
        }
    }
    for (CEdge* edge : edges) {
        if (!walked(edge)) {
            m_namedElements.push_back(edge);
        }
    }
}

// A face the model keeps for a naming reference uses edges that its record brought and
// no list holds: the model keeps them with it, as a component puts back the edges its
// faces use, or nothing would free them (a face lets go of its edge uses, not its edges)
// and its save, which writes them through the face, would read back more than the model
// held.
void CTarnwickModel::KeepTheEdgesOfNamedFaces()
{
    std::unordered_set<const CDrawingElement*> kept(m_namedElements.begin(), m_namedElements.end());
    const std::size_t elements = m_namedElements.size();
    for (std::size_t i = 0; i < elements; ++i) {
        if (m_namedElements[i]->GetTypeId() != kTypeFace) {
            continue;
        }
        CEnumEdgeFace edges(static_cast<const CFace*>(m_namedElements[i]));
        CEdge* edge = nullptr;
        while (edges.Next(edge)) {
            if (edge != nullptr && edge->GetParent() == nullptr && kept.insert(edge).second) {
                m_namedElements.push_back(edge);
            }
        }
    }
}

void CTarnwickModel::KeepIfOnlyNamed(CObject* object, const KeptAlready& kept)
{
    const auto in = [](const std::vector<const CObject*>& sorted, const CObject* candidate) {
        return std::binary_search(sorted.begin(), sorted.end(), candidate);
    };
    if (auto* vertex = dynamic_cast<CVertex*>(object); vertex != nullptr) {
        if (!vertex->HasEdges() && vertex->GetParent() == nullptr && !in(kept.vertices, vertex)) {
            m_looseVertices.push_back(vertex);
        }
    } else if (auto* page = dynamic_cast<CTarnwickPage*>(object); page != nullptr) {
        if (page->GetParent() == nullptr && !in(kept.pages, page)) {
            m_namedOnly.push_back(page);
        }
    } else if (auto* watermark = dynamic_cast<CWatermark*>(object); watermark != nullptr) {
        if (!in(kept.watermarks, watermark)) {
            m_namedOnly.push_back(watermark);
        }
    } else if (auto* curve = dynamic_cast<CCurve*>(object); curve != nullptr) {
        // One the read did not join up no edge uses, whatever edges its record claimed
        // (which may be gone): it is written and erased as the edgeless curve it is.
        if (!in(kept.curves, curve)) {
            curve->SetEdgeCount(0);
            curve->SetFirstEdge(nullptr);
            curve->SetLastEdge(nullptr);
            m_namedOnly.push_back(curve);
        }
    } else if (auto* element = dynamic_cast<CDrawingElement*>(object); element != nullptr) {
        if (element->GetParent() == nullptr && dynamic_cast<CComponent*>(element) == nullptr) {
            m_namedElements.push_back(element);
        }
    }
}

// A record whose attributes broke off part way is read on without them, and one read
// again replaces its container: what no entity holds then goes, or it would leak. Only
// such a read walks its objects for them. Everything is found before anything goes: an
// attribute that goes frees its own container and what that holds, which may lie later
// in the archive's table. What goes is never freed by another that goes: an attribute
// no container holds lies in none, and a container no entity holds belongs to no
// attribute.
void CTarnwickModel::EraseUnheldAttributes(const CArchive& ar)
{
    const CUndoSuspender suspender;
    std::vector<CAttribute*> attributes;
    std::vector<CAttributeContainer*> containers;
    const std::vector<const CAttributeContainer*> held = CEntity::GetHeldAttributeContainers();
    for (UINT i = 1; i <= ar.GetMapCount(); ++i) {
        CObject* object = ar.GetLoadedObject(i);
        if (auto* attribute = dynamic_cast<CAttribute*>(object); attribute != nullptr) {
            if (attribute->GetRefCount() == 0) {
                attributes.push_back(attribute);
            }
        } else if (auto* container = dynamic_cast<CAttributeContainer*>(object); container != nullptr) {
            if (!std::binary_search(held.begin(), held.end(), container)) {
                containers.push_back(container);
            }
        }
    }
    for (CAttribute* attribute : attributes) {
        attribute->Erase();
    }
    for (CAttributeContainer* container : containers) {
        container->Erase();
    }
}

// A file fills an empty model: what a model held before would otherwise be dropped by
// the records that replace their lists (and leak), or be mixed with what the file
// brings. The document empties its model before it reads; this keeps other callers
// sound. The version information and identifier just read stay.
void CTarnwickModel::EmptyBeforeReading()
{
    const bool holdsEntities = m_rootComponent != nullptr && !m_rootComponent->IsEmpty();
    const bool holdsDefinitions = GetDefinitionList() != nullptr && GetDefinitionList()->GetCount() > 0;
    const bool holdsPages = m_pageList != nullptr && m_pageList->GetCount() > 0;
    if (!holdsEntities && !holdsDefinitions && !holdsPages) {
        return;
    }
    const GUID id = m_modelId;
    const CVersionInfo version = m_versionInfo;
    Clear();
    m_modelId = id;
    m_versionInfo = version;
}

// The styles of a new or cleared model made default fonts that a file's styles replace;
// kept, they would pile up in the font manager with every read and write. Styles read
// without a font get theirs again when first asked (the text style at the end of the
// read).
void CTarnwickModel::DropStyleFontsOfEmptyModel()
{
    if (m_fontManager == nullptr || m_rootComponent == nullptr || !m_rootComponent->IsEmpty() ||
        (GetDefinitionList() != nullptr && GetDefinitionList()->GetCount() > 0)) {
        return;
    }
    CEntity* fonts[] = {m_dimensionStyle != nullptr ? m_dimensionStyle->PeekFont() : nullptr,
                        m_textStyle != nullptr ? m_textStyle->PeekFont() : nullptr};
    // A file may give both styles one font: it goes once.
    if (fonts[1] == fonts[0]) {
        fonts[1] = nullptr;
    }
    if (m_dimensionStyle != nullptr) {
        m_dimensionStyle->SetFont(nullptr, false);
    }
    if (m_textStyle != nullptr) {
        m_textStyle->SetFont(nullptr, false);
    }
    for (CEntity* font : fonts) {
        if (font != nullptr && m_fontManager->Remove(font)) {
            font->Erase();
        }
    }
}

// The texts read without a font of their own take the file's text style's, as they take
// the style's when read anywhere else; only a read in which one said so walks the texts.
void CTarnwickModel::GiveStyleFontToTextsWithout()
{
    if (!m_textsAwaitStyleFont || m_rootComponent == nullptr) {
        return;
    }
    m_textsAwaitStyleFont = false;
    CEntity* font = m_textStyle->GetFont();
    const auto giveFont = [font](const CComponent& component) {
        for (CDrawingElement* element : component.GetEntityList()) {
            if (auto* text = dynamic_cast<CText*>(element); text != nullptr && text->GetFont() == nullptr) {
                text->SetFont(font, false);
            }
        }
    };
    giveFont(*m_rootComponent);
    if (const CDefinitionList* definitions = GetDefinitionList()) {
        for (const CComponentDefinition* definition : definitions->GetDefinitions()) {
            giveFont(*definition);
        }
    }
}

// Fields 14 and 15: the dropped top-level vertices, then the entities: a counted list
// in the first files, the root component's record after.
void CTarnwickModel::ReadEntities(CArchive& ar, int /*fileVersion*/, int modelVersion)
{
    CCurveRegistry::Reset();
    const std::int32_t vertexCount = ReadReferenceCount(ar);
    std::vector<CVertex*> vertices;
    for (std::int32_t i = 0; i < vertexCount; ++i) {
        vertices.push_back(ReadVertex(ar));
    }
    if (modelVersion == 0) {
        const std::int32_t count = ReadReferenceCount(ar);
        for (std::int32_t i = 0; i < count; ++i) {
            CDrawingElement* element = ReadDrawingElement(ar);
            if (element != nullptr && element != m_rootComponent && element->GetParent() == nullptr) {
                m_rootComponent->Add(element);
            } else {
                ++m_leftOutEntries;
            }
        }
    } else {
        m_rootComponent->Serialize(ar);
    }
    // A listed vertex that an edge took up lives with the edge. The others stay with the
    // model: an entity read after the list may point at one, and one freed with the
    // archive would be freed under it. A vertex listed twice is kept once.
    std::sort(vertices.begin(), vertices.end());
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    for (CVertex* vertex : vertices) {
        if (vertex != nullptr && !vertex->HasEdges() && vertex->GetParent() == nullptr) {
            m_looseVertices.push_back(vertex);
        }
    }
}

// Field 19: the first files kept their materials beside the root component; they join
// the root component's manager.
void CTarnwickModel::ReadOldMaterials(CArchive& ar, CLoadSession& session)
{
    auto* old = new CMaterialManager;
    session.AddHelper(old);
    old->Serialize(ar);
    const std::vector<CMaterial*> materials = old->GetMaterials();
    for (CMaterial* material : materials) {
        old->Remove(material);
    }
    session.RemoveHelper(old);
    // Its attributes came from the table, where a later reference may still name them:
    // they stay for the end of the read, which erases them if nothing took them.
    old->SetAttributeContainer(nullptr);
    ar.NoteObjectsMayBeLeft();
    old->Erase();
    CMaterialManager* root = GetMaterialManager();
    for (CMaterial* material : materials) {
        if (root != nullptr && !root->Contains(material)) {
            root->AddMaterial(material);
        }
    }
}

namespace {

// A preview is read between other work, maybe in the middle of a copy: the file version
// that later records consult and the loaded class-version map are given back as they
// were when the header reader ends, however it ends.
class CHeaderReadScope
{
public:
    CHeaderReadScope() : m_fileVersion(GetFileVersionInfo()), m_loadedMap(ReleaseLoadedVersionMap()) {}
    ~CHeaderReadScope()
    {
        SetFileVersionInfo(m_fileVersion);
        SetLoadedVersionMap(m_loadedMap);
    }
    CHeaderReadScope(const CHeaderReadScope&) = delete;
    CHeaderReadScope& operator=(const CHeaderReadScope&) = delete;

private:
    CVersionInfo m_fileVersion;
    CVersionMap* m_loadedMap;
};

}  // namespace

int ReadModelFileHeader(CArchive& ar, CDib*& preview, CString& description)
{
    preview = nullptr;
    // Ends after the session, which removes the map the read installed on failure.
    const CHeaderReadScope restore;
    const CUndoSuspender suspender;
    // Whatever the archive made is freed when the header cannot be read to its end.
    CLoadSession session(nullptr, ar);
    if (!ReadsModelMagic(ar)) {
        session.Commit();
        return kHeaderNotUsable;
    }
    CVersionInfo version;
    version.Serialize(ar);
    SetFileVersionInfo(version);
    const int fileVersion = version.GetBuildNumber();
    GUID id{};
    ReadIdentifierAndStamp(ar, fileVersion, id);
    bool tooNew = false;
    CVersionMap* map = ReadFileVersionMap(ar, fileVersion, tooNew);
    if (tooNew) {
        session.Commit();
        return kHeaderNotUsable;
    }
    session.InstallVersionMap(map);
    const int modelVersion = GetLoadedClassVersion(RUNTIME_CLASS(CTarnwickModel));
    if (modelVersion >= 7) {
        std::int32_t dropped[2] = {};
        ar >> dropped[0] >> dropped[1];
    }
    CDib* kept = nullptr;
    if (modelVersion >= 4) {
        CDib* read = nullptr;
        ArchiveReadDib(ar, read);
        (void)ArchiveReadBool(ar);
        if (read != nullptr && !read->HasImage()) {
            ar.DeleteWhenClosed(read);
            SetLoadedVersionMap(nullptr);
            session.Commit();
            return kHeaderNotUsable;
        }
        kept = read;
    }
    if (fileVersion >= kFvBehavior) {
        auto* behavior = new CComponentBehavior;
        session.AddHelper(behavior);
        behavior->Serialize(ar);
        session.RemoveHelper(behavior);
        behavior->Erase();
    }
    if (fileVersion >= kFvDescription) {
        description = ArchiveReadString(ar);
    }
    SetLoadedVersionMap(nullptr);
    session.Commit();
    // Handed out only now: a failed read frees it with everything else it made.
    preview = kept;
    return modelVersion < 4 ? kHeaderNoPreview : kHeaderRead;
}

int ReadModelFilePreview(const CString& path, CDib*& preview, CString& description)
{
    preview = nullptr;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        return kHeaderCannotOpen;
    }
    try {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
        ar.m_strFileName = path;
        const int result = ReadModelFileHeader(ar, preview, description);
        ar.Close();
        file.Close();
        return result;
    } catch (...) {
        // The header reader freed what it read; the preview went with it.
        preview = nullptr;
        file.Abort();
        return kHeaderReadFailed;
    }
}
