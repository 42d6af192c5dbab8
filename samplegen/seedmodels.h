#pragma once
// The models the model file fuzz target starts from when it starts from what the program
// writes itself: small models that together hold a record of every class the model reader
// makes objects of, each written in every save format. The fuzzer's archive mutator only
// re-points references to objects an input already holds, so a class no seed holds is one
// it never reaches.
//
// - "curves": an arc curve round a disc, a polyline curve of three edges, and a textured
//   face with placed texture coordinates;
// - "annotations": construction point and line, a polyline, a section plane, a text, a
//   linear and a radial dimension;
// - "components": a definition placed once, a group, an image placement and a layer;
// - "attributes": a named attribute in a face's container and relationships naming faces,
//   the container and the attribute;
// - "named": relationships naming objects no list holds, one of each class that the
//   program writes only inside another object's record (managers, styles, settings, the
//   page list, a texture) or never makes on its own (the base classes).

#include <string>
#include <vector>

#include "samplegen/modelfiles.h"

struct SeedFile
{
    std::string name;  // written-<kind>-<format>.twk
    ModelBytes bytes;
};

// Every seed model in save formats 5000, 4000 and 3000, in that order for each kind. The
// model identifier is fixed, so that two writes differ only in the time stamp.
[[nodiscard]] std::vector<SeedFile> WriteSeedFiles();
