// Builds a model through the model's own operations as the input asks (fuzz/modelbuilder.h),
// starting from the sample house (first byte 0) or a seed model the program writes (any
// other), writes it in each save format and hands each file to the model file check
// (fuzz/modelfilecheck.h), with the house read after it for one input in eight. Checking a
// file costs five times what building and writing a seed model does: one file, which a
// hash of the input chooses, is checked, and the other two as well for one input in four,
// so that a run builds twice as many models and still checks each format for half of them.
#include "fuzz/modelbuilder.h"
#include "fuzz/modelfilecheck.h"

#include <cstdint>
#include <iterator>
#include <vector>

namespace {

std::vector<ModelBytes> Build(const uint8_t* data, size_t size, const std::vector<SeedFile>& seeds)
{
    const std::vector<int> formats(std::begin(modelfilecheck::kFormats), std::end(modelfilecheck::kFormats));
    try {
        return CModelBuilder::BuildAndWrite(data, size, seeds, formats).files;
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
    const std::vector<ModelBytes> files = Build(data, size, seeds);
    const size_t first = chosen / 8 % files.size();
    const bool all = chosen / 24 % 4 == 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (all || i == first) {
            modelfilecheck::Check(files[i].data(), files[i].size(), {5000, 4000, 3000}, chosen % 8 == 0 && i == first);
        }
    }
    return 0;
}
