/*
 * Fills the table of sample kinds, where each entry pairs a command-line option and file-name stem
 * with the number of counts it takes and a builder of one shared signature. The One and Two
 * templates adapt builders that take one count or two by dropping the arguments they don't use.
 * Materials, LongEdges and ShortEdges instead read their SSampleOptions, and the first two
 * substitute a default for values of zero or less. The table is built on the first call and
 * returned by reference after that.
 */
#include "samplegen/samplekinds.h"

#include "samplegen/definitionmodels.h"
#include "samplegen/gridmodel.h"
#include "samplegen/linemodels.h"
#include "samplegen/placementmodels.h"
#include "samplegen/sectionmodels.h"
#include "samplegen/stressmodels.h"
#include "samplegen/transparencymodels.h"

namespace {

// Adapts a builder taking the model and one count to the table's signature; the size and options
// are ignored, so a one-count kind builds the same whatever options come with it.
template <void (*Build)(CTarnwickModel&, int)>
void One(CTarnwickModel& model, int count, int, const SSampleOptions&)
{
    Build(model, count);
}

// As One, for builders taking a placement count and a size; only the options are dropped.
template <void (*Build)(CTarnwickModel&, int, int)>
void Two(CTarnwickModel& model, int count, int size, const SSampleOptions&)
{
    Build(model, count, size);
}

void Materials(CTarnwickModel& model, int count, int, const SSampleOptions& options)
{
    // A picture side of zero or less falls back to 1024, while drawnMaterials passes unchanged, so
    // 0 reaches the builder as 0.
    BuildMaterialsModel(model, count, options.drawnMaterials, options.pictureSide > 0 ? options.pictureSide : 1024);
}

void LongEdges(CTarnwickModel& model, int edges, int placements, const SSampleOptions& options)
{
    // A profile width of zero or less becomes 1.
    BuildLongEdgesModel(model, edges, placements, options.profileWidth > 0 ? options.profileWidth : 1);
}

void ShortEdges(CTarnwickModel& model, int edges, int placements, const SSampleOptions& options)
{
    BuildShortEdgesModel(model, edges, placements, options.jitter);
}

}  // namespace

const std::vector<SSampleKind>& SampleKinds()
{
    // A function-local static, built once on the first call. An entry with counts 2 must use a
    // builder that reads its size argument (Two, LongEdges or ShortEdges), and entries with 1 use
    // One or Materials, which ignore it.
    static const std::vector<SSampleKind> kinds = {
        {"--grid", "grid-", 1, &One<&BuildGridModel>},
        {"--definitions", "definitions-", 1, &One<&BuildDefinitionsModel>},
        {"--triangledefinitions", "triangledefinitions-", 1, &One<&BuildTriangleDefinitionsModel>},
        {"--pages", "pages-", 1, &One<&BuildPagesModel>},
        {"--doubling", "doubling-", 1, &One<&BuildDoublingModel>},
        {"--shadowed", "shadowed-", 1, &One<&BuildShadowedModel>},
        {"--materials", "materials-", 1, &Materials},
        {"--labels", "labels-", 1, &One<&BuildLabelsModel>},
        {"--shortlabels", "shortlabels-", 1, &One<&BuildShortLabelsModel>},
        {"--bigfontlabels", "bigfontlabels-", 1, &One<&BuildBigFontLabelsModel>},
        {"--dimensions", "dimensions-", 2, &Two<&BuildDimensionsModel>},
        {"--fontsizes", "fontsizes-", 1, &One<&BuildFontSizesModel>},
        {"--star", "star-", 1, &One<&BuildStarModel>},
        {"--holes", "holes-", 1, &One<&BuildHolesModel>},
        {"--nanhole", "nanhole-", 1, &One<&BuildNonFiniteHoleModel>},
        {"--star-placements", "star-placements-", 2, &Two<&BuildStarPlacementsModel>},
        {"--crossingstar", "crossingstar-", 2, &Two<&BuildCrossingStarModel>},
        {"--touchingloop", "touchingloop-", 1, &One<&BuildTouchingLoopModel>},
        {"--touchingband", "touchingband-", 1, &One<&BuildTouchingBandModel>},
        {"--polylines", "polylines-", 2, &Two<&BuildPolylinesModel>},
        {"--farfill", "farfill-", 1, &One<&BuildFarFillModel>},
        {"--sharedring", "sharedring-", 1, &One<&BuildSharedRingModel>},
        {"--facesfirstring", "facesfirstring-", 1, &One<&BuildFacesFirstRingModel>},
        {"--xraydiscs", "xraydiscs-", 2, &Two<&BuildXrayDiscsModel>},
        {"--crossingdiscs", "crossingdiscs-", 1, &One<&BuildCrossingDiscsModel>},
        {"--nestedsquares", "nestedsquares-", 2, &Two<&BuildNestedSquaresModel>},
        {"--nestedsquares-shadowed", "nestedsquares-shadowed-", 2, &Two<&BuildShadowedNestedSquaresModel>},
        {"--progressivepreview", "progressivepreview-", 1, &One<&BuildProgressivePreviewModel>},
        {"--gridplanes", "gridplanes-", 2, &Two<&BuildGridPlanesModel>},
        {"--boxplanes", "boxplanes-", 1, &One<&BuildBoxPlanesModel>},
        {"--tiltedcut", "tiltedcut-", 1, &One<&BuildTiltedCutModel>},
        {"--risingcut", "risingcut-", 1, &One<&BuildRisingCutModel>},
        {"--crossingcut", "crossingcut-", 1, &One<&BuildCrossingCutModel>},
        {"--longedges", "longedges-", 2, &LongEdges},
        {"--shortedges", "shortedges-", 2, &ShortEdges},
        {"--fins", "fins-", 1, &One<&BuildFinsModel>},
    };
    return kinds;
}
