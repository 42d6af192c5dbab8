/*
 * Maps each model class to its record version in three save formats and decides whether the
 * present save format writes an object. An object is written only when no class in its chain of
 * bases has a negative version, meaning absent, in that format; otherwise null is written in its
 * place. GetClassVersionTable hands out the fixed table with its row count.
 */
#include "document/versionmap.h"

#include <cstring>
#include <iterator>

#include "foundation/versioninfo.h"
#include "platform/archive.h"

namespace {

// Every model class with its record version in save formats 5000, 4000 and 3000.
// -1: the class did not exist yet in that format.
constexpr ClassVersionRow kClassVersions[] = {
    {"CArcCurve", 1, 1, 1},
    {"CAttribute", 0, 0, -1},
    {"CAttributeContainer", 0, 0, -1},
    {"CAttributeNamed", 0, 0, -1},
    {"CCamera", 4, 4, -1},
    {"CComponent", 11, 11, 11},
    {"CComponentBehavior", 4, 4, 3},
    {"CComponentDefinition", 10, 10, 10},
    {"CComponentInstance", 4, 3, 3},
    {"CConstructionGeometry", 0, 0, 0},
    {"CConstructionLine", 1, 1, 0},
    {"CConstructionPoint", 0, 0, 0},
    {"CCurve", 4, 4, 3},
    {"CDefinitionList", 0, 0, 0},
    {"CDib", 2, 2, 2},
    {"CDimension", 0, 0, 0},
    {"CDimensionLinear", 4, 4, 4},
    {"CDimensionRadial", 2, 2, 2},
    {"CDimensionStyle", 4, 4, 4},
    {"CDrawingElement", 9, 8, 8},
    {"CEdge", 2, 2, 2},
    {"CEdgeUse", 1, 1, 1},
    {"CEntity", 3, 3, 2},
    {"CFace", 3, 3, 3},
    {"CFaceTextureCoords", 4, 4, -1},
    {"CFontManager", 0, 0, 0},
    {"CGroup", 1, 1, 1},
    {"CImage", 1, 1, 1},
    {"CLayer", 2, 2, 1},
    {"CLayerManager", 4, 4, 4},
    {"CLoop", 1, 1, 1},
    {"CMaterial", 12, 12, 12},
    {"CMaterialManager", 4, 4, 4},
    {"CPageList", 1, 1, -1},
    {"CPolyline3d", 0, 0, 0},
    {"CRelationship", 0, 0, 0},
    {"CRelationshipMap", 0, 0, 0},
    {"CRenderingOptions", 28, 25, 22},
    {"CSectionPlane", 2, 2, 2},
    {"CShadowInfo", 7, 7, 7},
    {"CTwFont", 0, 0, 0},
    {"CTarnisCS", 0, 0, 0},
    {"CTarnwickModel", 12, 12, 10},
    {"CTarnwickPage", 1, 1, 1},
    {"CText", 9, 9, 9},
    {"CTextStyle", 4, 4, 4},
    {"CTexture", 4, 4, 4},
    {"CThumbnail", 1, 1, 0},
    {"CVertex", 0, 0, 0},
    {"CViewPage", 9, 9, 6},
    {"CWatermark", 1, 1, 1},
};

// Any format other than 4000 and 3000, 5000 among them, takes the current column, so an unlisted
// format reads as the newest.
int VersionInSaveFormat(const ClassVersionRow& row, int saveFormat)
{
    switch (saveFormat) {
    case kSaveFormat4000:
        return row.previous;
    case kSaveFormat3000:
        return row.oldest;
    default:
        return row.current;
    }
}

bool IsAbsentFrom(int saveFormat, const char* className)
{
    for (const ClassVersionRow& row : kClassVersions) {
        // A name matches only where that format's column is negative, so a class missing from the
        // table is never absent. Example: CCamera in format 3000 reads -1, giving true.
        if (VersionInSaveFormat(row, saveFormat) < 0 && std::strcmp(row.name, className) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

const ClassVersionRow* GetClassVersionTable(int* count)
{
    *count = static_cast<int>(std::size(kClassVersions));
    return kClassVersions;
}

bool SaveFormatWritesClass(const CRuntimeClass* cls)
{
    const int saveFormat = GetSaveFormat();
    // Walks from the object's class up through its bases. An object whose base, CAttribute say, is
    // absent from format 3000 is not written there either, whatever its own row says.
    for (const CRuntimeClass* level = cls; level != nullptr; level = level->m_pBaseClass) {
        if (level->m_lpszClassName != nullptr && IsAbsentFrom(saveFormat, level->m_lpszClassName)) {
            return false;
        }
    }
    return true;
}

void WriteObjectInSaveFormat(CArchive& ar, const CObject* object)
{
    const bool written = object != nullptr && SaveFormatWritesClass(object->GetRuntimeClass());
    // A null object, or one the format cannot hold, goes to WriteObject as null rather than being
    // skipped.
    ar.WriteObject(written ? object : nullptr);
}
