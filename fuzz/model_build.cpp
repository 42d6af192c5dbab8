// Builds a model through the model's own operations as the input asks (fuzz/modelbuilder.h),
// starting from the sample house (first byte 0) or a seed model the program writes (any
// other), writes it in each save format and hands each file to the model file check
// (fuzz/modelfilecheck.h), with the house read after it for one input in eight; the read
// of each file checked must hold at least what the model held when it was written. Checking a
// file costs five times what building and writing a seed model does: one file, which a
// hash of the input chooses, is checked, and the other two as well for one input in four,
// so that a run builds twice as many models and still checks each format for half of them.
#include "fuzz/modelbuilder.h"
#include "fuzz/modelfilecheck.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <iterator>
#include <vector>

namespace {

// A read may keep more than the model held (what no list held and a record names, what
// the model adopts) but never less: an object of the model missing from the read of its
// save was lost by the read, however its saves then settle.
void CheckTheReadHoldsWhatWasBuilt(const ModelBytes& file, int format, const std::map<std::string, std::size_t>& held)
{
    CBaseDoc document;
    try {
        ReadModelBytes(file, document.GetModel());
    } catch (const CException& error) {
        std::fprintf(stderr, "format %d: %s: ", format, error.GetErrorMessage().ToUtf8().c_str());
        modeluse::Fail("the built model's save does not read");
    }
    const std::map<std::string, std::size_t> read = CModelSummary(document.GetModel(), format != 3000).GetCounts();
    for (const auto& [name, count] : held) {
        const auto found = read.find(name);
        const std::size_t kept = found != read.end() ? found->second : 0;
        if (kept < count) {
            std::fprintf(stderr, "format %d: %zu %s built, %zu read\n", format, count, name.c_str(), kept);
            modeluse::Fail("the read of the built model's save holds fewer objects than the model");
        }
    }
}

CModelBuilder::SBuilt Build(const uint8_t* data, size_t size, const std::vector<SeedFile>& seeds)
{
    const std::vector<int> formats(std::begin(modelfilecheck::kFormats), std::end(modelfilecheck::kFormats));
    try {
        return CModelBuilder::BuildAndWrite(data, size, seeds, formats);
    } catch (const CException&) {
        modeluse::Fail("the built model's save throws");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    modelfilecheck::Prepare();
    static const std::vector<SeedFile> seeds = WriteSeedFiles();
    const std::uint32_t chosen = modelfilecheck::Chosen(data, size);
    const CModelBuilder::SBuilt built = Build(data, size, seeds);
    const std::vector<ModelBytes>& files = built.files;
    const size_t first = chosen / 8 % files.size();
    const bool all = chosen / 24 % 4 == 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (all || i == first) {
            CheckTheReadHoldsWhatWasBuilt(files[i], modelfilecheck::kFormats[i], built.held[i]);
            modelfilecheck::Check(files[i].data(), files[i].size(), {5000, 4000, 3000}, chosen % 8 == 0 && i == first);
        }
    }
    return 0;
}
