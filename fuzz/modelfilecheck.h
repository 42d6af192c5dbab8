#pragma once
// What the model file fuzz target does with each input, for every target that hands it
// model files: the input is read twice under an ownership census (fuzz/ownershipcensus.h),
// once to be used and emptied, once to be destroyed without being emptied, as a model
// that is let go of goes. A model the program would show (read whole, or in part with
// its note) is used as a user uses it: visited as a frame visits it, saved (fuzz/modeluse.h)
// in the formats the caller asks for, and each save read again; then each of its pages is
// activated, as a click on its tab activates it, and the model visited again. Wherever a
// read ends, and after each page's activation, every reference the model's objects keep
// must name what the model holds, not destroyed (fuzz/referencewalk.h). The document is then
// emptied and, for some inputs, given the sample house, as the program's one document is
// when the next file opens: the house must read as it reads alone, or the input left
// something behind in the model.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/basedoc.h"
#include "document/classregistration.h"
#include "document/pagelist.h"
#include "document/tarnwickpage.h"
#include "document/tarnwickmodel.h"
#include "fuzz/modeluse.h"
#include "fuzz/ownershipcensus.h"
#include "model/undosuspender.h"
#include "platform/archive.h"
#include "platform/memfile.h"
#include "platform/profile.h"
#include "platform/settingsstore.h"
#include "samplegen/housemodel.h"
#include "samplegen/modelfiles.h"

namespace modelfilecheck {

inline constexpr int kFormat = 5000;
inline constexpr int kFormats[] = {5000, 4000, 3000};

// Settings in memory with the undo log off, so that no input writes files; the classes
// registered. A target reads files only after it.
inline void Prepare()
{
    static CSettingsStore settings{CString()};
    static const bool ready = (SetProfileStore(&settings), WriteProfileBool("Undo", "Logging", false),
                               RegisterModelClasses(), true);
    (void)ready;
}

// The house written, and what a model that read it writes back, its time stamp blanked.
struct NextFile
{
    ModelBytes file;
    ModelBytes readBack;
};

inline NextFile MakeNextFile()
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

// A hash of the input, which chooses what is done with it, so that a finding repeats.
inline std::uint32_t Chosen(const uint8_t* data, size_t size)
{
    std::uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 16777619u;
    }
    return hash;
}

// Reads the input into the document: true when the model is one the program would show.
// `reached`: how far the read went.
inline bool ReadInput(CBaseDoc& document, const uint8_t* data, size_t size, ULONGLONG& reached)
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

// Each page of the model's list activated in turn as a click on its tab activates it, with
// what the model does of it (the page given to the model, then selected; the view's camera
// and transition are the view's), the references walked and the model visited after each:
// an activation applies what the page names to the model.
inline void ActivateEachPage(CTarnwickModel& model)
{
    CPageList* pages = model.GetPageList();
    if (pages == nullptr) {
        return;
    }
    const CurrentModelScope scope(&model);
    const CUndoSuspender suspender(true);
    for (std::size_t i = 0; i < pages->GetPages().size(); ++i) {
        CTarnwickPage* page = pages->GetPages()[i];
        page->Activate();
        pages->SetSelectedPage(page);
        modeluse::CheckReferences(model, "page " + std::to_string(i + 1) + " activated");
        (void)modeluse::Visit(model);
    }
}

// The model used as a user uses it: visited as a frame visits it, saved in each of the
// formats and each save read again, then each page activated.
inline void Use(CTarnwickModel& model, const std::vector<int>& formats)
{
    (void)modeluse::Visit(model);
    for (const int format : formats) {
        modeluse::SaveAndReadAgain(model, format);
    }
    ActivateEachPage(model);
}

// The emptied document given the sample house, as the program's one document is when the
// next file opens: the house must read as it reads alone, or the input left something
// behind in the model; and what the house's read made is freed or held when it ends.
inline void CheckTheHouseReadsAsAlone(CBaseDoc& document, const NextFile& next, COwnershipCensus& census)
{
    ReadModelBytes(next.file, document.GetModel());
    census.Keep(document.GetModel());
    modeluse::CheckReadEnd(census, "the house's read after the input ended");
    modeluse::CheckReferences(document.GetModel(), "the house's read after the input ended");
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

// The whole check of one model file. `formats`: what a shown model is saved in; `house`:
// whether the emptied document is then given the house.
inline void Check(const uint8_t* data, size_t size, const std::vector<int>& formats, bool house)
{
    Prepare();
    static const NextFile next = MakeNextFile();
    static const COwnershipCensus::Counts emptiedHolds = modeluse::EmptiedHolds(next.file);
    {
        COwnershipCensus census;
        {
            CBaseDoc document;
            census.Keep();
            ULONGLONG reached = 0;
            const bool shown = ReadInput(document, data, size, reached);
            census.Keep(document.GetModel());
            modeluse::CheckReadEnd(census, "the read ended");
            modeluse::CheckReferences(document.GetModel(), "the read ended");
            if (shown) {
                Use(document.GetModel(), formats);
            }
            document.DeleteContents();
            modeluse::CheckCensus(census, "the model emptied", emptiedHolds);
            // The house's read costs five times an input's: only inputs read past the header.
            if (house && reached >= 64) {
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
        modeluse::CheckReferences(document.GetModel(), "the second read ended");
    }
    modeluse::CheckCensus(census, "the model destroyed without being emptied");
}

}  // namespace modelfilecheck
