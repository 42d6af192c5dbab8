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
// blind.
// Inputs are mutated by a mutator that knows the archive (fuzz/archivemutator.h): it
// re-points references (alone, or with the counts that go with them), moves, adds and
// drops the items of counted lists, repeats and cuts records and changes class versions,
// and leaves the rest to libFuzzer's byte mutations.
#include "document/basedoc.h"
#include "document/classregistration.h"
#include "document/tarnwickmodel.h"
#include "platform/archive.h"
#include "platform/memfile.h"
#include "platform/profile.h"
#include "platform/settingsstore.h"
#include "samplegen/housemodel.h"
#include "samplegen/modelfiles.h"
#include "fuzz/archivemutator.h"
#include "fuzz/modeluse.h"
#include "fuzz/ownershipcensus.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kFormat = 5000;
constexpr int kFormats[] = {5000, 4000, 3000};

// The house written, and what a model that read it writes back, its time stamp blanked.
struct NextFile
{
    ModelBytes file;
    ModelBytes readBack;
};

NextFile MakeNextFile()
{
    NextFile next;
    {
        CBaseDoc built;
        BuildHouseModel(built.GetModel());
        next.file = WriteModelBytes(built.GetModel(), kFormat);
    }
    CBaseDoc alone;
    ReadModelBytes(next.file, alone.GetModel());
    next.readBack = modeluse::SavedWithoutStamp(alone.GetModel(), kFormat);
    return next;
}

std::uint32_t Chosen(const uint8_t* data, size_t size)
{
    std::uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 16777619u;
    }
    return hash;
}

// Settings in memory with the undo log off, so that no input writes files; the classes
// registered. The target and the mutator read files only after it.
void Prepare()
{
    static CSettingsStore settings{CString()};
    static const bool ready = (SetProfileStore(&settings), WriteProfileBool("Undo", "Logging", false),
                               RegisterModelClasses(), true);
    (void)ready;
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    Prepare();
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

// Reads the input into the document: true when the model is one the program would show.
// `reached`: how far the read went.
bool ReadInput(CBaseDoc& document, const uint8_t* data, size_t size, ULONGLONG& reached)
{
    CMemFile file(data, static_cast<UINT>(size));
    bool shown = false;
    {
        CArchive ar(&file, CArchive::load);
        try {
            document.GetModel().Serialize(ar);
            shown = document.GetModel().GetLoadStatus() == CTarnwickModel::kLoadOk;
        } catch (const CException&) {
        }
    }
    reached = file.GetPosition();
    return shown;
}

// The model used as a user uses it: visited as a frame visits it, saved in a format its
// bytes choose, and in the other two as well for one shown input in four, chosen by its
// bytes too, so that a finding repeats. Three saves cost a shown input twice what one does
// (the seeds: 34 against 17 ms), the share 1.4 times: a run reads more inputs, and still
// saves each format for half the ones it shows.
void Use(CTarnwickModel& model, std::uint32_t chosen)
{
    (void)modeluse::Visit(model);
    const int first = kFormats[chosen / 8 % 3];
    modeluse::SaveAndReadAgain(model, first);
    if (chosen / 24 % 4 == 0) {
        for (const int format : kFormats) {
            if (format != first) {
                modeluse::SaveAndReadAgain(model, format);
            }
        }
    }
}

// The emptied document given the sample house, as the program's one document is when the
// next file opens: the house must read as it reads alone, or the input left something
// behind in the model; and what the house's read made is freed or held when it ends.
void CheckTheHouseReadsAsAlone(CBaseDoc& document, const NextFile& next, COwnershipCensus& census)
{
    ReadModelBytes(next.file, document.GetModel());
    census.Keep(document.GetModel());
    modeluse::CheckReadEnd(census, "the house's read after the input ended");
    const ModelBytes after = modeluse::SavedWithoutStamp(document.GetModel(), kFormat);
    if (after != next.readBack) {
        const auto at = std::mismatch(after.begin(), after.end(), next.readBack.begin(), next.readBack.end());
        std::fprintf(stderr, "%zu and %zu bytes, first difference at byte %td\n", after.size(), next.readBack.size(),
                     at.first - after.begin());
        if (const char* prefix = std::getenv("GLIMRA_FUZZ_SAVES")) {
            modeluse::Keep(after, std::string(prefix) + "after.twk");
            modeluse::Keep(next.readBack, std::string(prefix) + "alone.twk");
        }
        modeluse::Fail("the house read after this input differs from the house read alone");
    }
}

}  // namespace

// Each input is read twice under an ownership census (fuzz/ownershipcensus.h): once to be
// used and emptied, once to be destroyed without being emptied, as a model that is let go
// of goes. The second is a plain read, without the first's use, saves and their reads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Prepare();
    static const NextFile next = MakeNextFile();
    static const COwnershipCensus::Counts emptiedHolds = modeluse::EmptiedHolds(next.file);
    const std::uint32_t chosen = Chosen(data, size);
    {
        COwnershipCensus census;
        {
            CBaseDoc document;
            census.Keep();
            ULONGLONG reached = 0;
            const bool shown = ReadInput(document, data, size, reached);
            census.Keep(document.GetModel());
            modeluse::CheckReadEnd(census, "the read ended");
            if (shown) {
                Use(document.GetModel(), chosen);
            }
            document.DeleteContents();
            modeluse::CheckCensus(census, "the model emptied", emptiedHolds);
            // The check costs a house read, five times an input's: it is made for inputs read
            // past the header, one in eight chosen by their bytes, so that a finding repeats.
            if (reached >= 64 && chosen % 8 == 0) {
                CheckTheHouseReadsAsAlone(document, next, census);
            }
        }
        modeluse::CheckCensus(census, "the model emptied, then destroyed");
    }
    COwnershipCensus census;
    {
        CBaseDoc document;
        census.Keep();
        ULONGLONG reached = 0;
        (void)ReadInput(document, data, size, reached);
        census.Keep(document.GetModel());
        modeluse::CheckReadEnd(census, "the second read ended");
    }
    modeluse::CheckCensus(census, "the model destroyed without being emptied");
    return 0;
}
