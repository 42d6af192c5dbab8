#pragma once
// The models glimra_samplegen makes by an option and one count or two, in one table that
// the generator's command line and the tests share, so that a test of every sample file
// meets each new kind as soon as the generator offers it.

#include <vector>

class CTarnwickModel;

// What the options beside a kind ask of it; 0 or false leaves the kind's default.
struct SSampleOptions
{
    // --materials: how many are drawn (0: all) and the side of their pictures.
    int drawnMaterials = 0;
    int pictureSide = 0;
    // --longedges: the profile width.
    int profileWidth = 0;
    // --shortedges: jittered with end ticks.
    bool jitter = false;
};

struct SSampleKind
{
    const char* option;
    // The start of the written file's name; the counts follow it.
    const char* stem;
    // 1: one count; 2: placements (or a count) and the size of what is placed.
    int counts;
    void (*build)(CTarnwickModel& model, int count, int size, const SSampleOptions& options);
};

// Every kind, in the order of the generator's usage text. The house (no option), the
// stretched shapes and the face shapes take options of their own and are not listed.
[[nodiscard]] const std::vector<SSampleKind>& SampleKinds();
