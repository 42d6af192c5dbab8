// Reads arbitrary bytes as a model file through the document's own entry point. A
// read that fails frees everything it made (its load session), so leaks are reported.
// A model the program would show (read whole, or in part with its note) is used as a
// user uses it: visited as a frame visits it, saved in a format its bytes choose (and for
// one such input in four in the other two as well), and each save read again
// (fuzz/modeluse.h). The document is then emptied and, for some inputs, given the
// sample house, as the program's one document is when the next file opens: the house
// must read as it reads alone, or the input left something behind in the model. A census
// of who owns what (fuzz/ownershipcensus.h) sees, when each read ends (the input's, and
// the house's after it), each object the read made either freed or held by the model, by
// one owner and by none that names a freed object; then each object the reads kept
// destroyed exactly once, whether the model is emptied or destroyed without that, and
// nothing of it still reached by the tables beside the entities, where LeakSanitizer is
// blind. Wherever a read ends (the input's, each save's, the house's), and after each page of
// a shown input is activated as a click on its tab activates it, every reference of what the
// model holds must name an object the model holds, not destroyed (fuzz/referencewalk.h).
// Inputs are mutated by a mutator that knows the archive (fuzz/archivemutator.h): it
// re-points references (alone, or with the counts that go with them), moves, adds and
// drops the items of counted lists, repeats and cuts records and changes class versions,
// and leaves the rest to libFuzzer's byte mutations.
#include "fuzz/archivemutator.h"
#include "fuzz/modelfilecheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    modelfilecheck::Prepare();
    static archivemutator::NotesCache cache;
    static archivemutator::Counts counts;
    // GLIMRA_FUZZ_MUTATOR_STATS=1 prints how often each kind of mutation was made, at exit.
    static const bool stats = [] {
        if (std::getenv("GLIMRA_FUZZ_MUTATOR_STATS") != nullptr) {
            std::atexit([] {
                std::fprintf(stderr,
                             "mutator: %llu re-pointed, %llu paired, %llu repeated, %llu cut, %llu versions, %llu bytes\n",
                             static_cast<unsigned long long>(counts.repointed),
                             static_cast<unsigned long long>(counts.paired),
                             static_cast<unsigned long long>(counts.repeated),
                             static_cast<unsigned long long>(counts.cut),
                             static_cast<unsigned long long>(counts.versioned),
                             static_cast<unsigned long long>(counts.bytes));
            });
        }
        return true;
    }();
    (void)stats;
    return archivemutator::Mutate(data, size, maxSize, seed, &LLVMFuzzerMutate, cache, counts);
}

namespace {

// The formats a shown input is saved in: one its bytes choose, and the other two as well
// for one shown input in four, chosen by its bytes too, so that a finding repeats. Three
// saves cost a shown input twice what one does (the seeds: 34 against 17 ms), the share
// 1.4 times: a run reads more inputs, and still saves each format for half the ones it
// shows.
std::vector<int> ChosenFormats(std::uint32_t chosen)
{
    const int first = modelfilecheck::kFormats[chosen / 8 % 3];
    std::vector<int> formats{first};
    if (chosen / 24 % 4 == 0) {
        for (const int format : modelfilecheck::kFormats) {
            if (format != first) {
                formats.push_back(format);
            }
        }
    }
    return formats;
}

}  // namespace

// The house's read after the input costs five times an input's: one input in eight,
// chosen by its bytes, so that a finding repeats.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::uint32_t chosen = modelfilecheck::Chosen(data, size);
    modelfilecheck::Check(data, size, ChosenFormats(chosen), chosen % 8 == 0);
    return 0;
}
