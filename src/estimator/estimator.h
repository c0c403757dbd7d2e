// QNE, the time estimator: reads its own settings text and the vertices of
// the model's faces and prints the generation time that a fitted formula of
// the model's extents, its vertex count and a few settings gives; it is no
// measure of this generator's own run time. It shares no stage with the
// generator, only what keeps the two programs reading and printing alike:
// core/util.h (the "%v" number form, fields and numbers, the time prefix, the
// pre-scale and the tilt), core/files.h (opening the model) and
// core/face_rules.h (which OBJ faces and STL facets are refused).
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qne {

// Any input for which there is no estimate. The message is the text of the one
// error line (without the date and time prefix).
class EstimateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Settings {
  bool doColor = false;
  bool doSNOT = false;
  std::string fileFormat;
  int64_t pdp = 0;                  // number of enabled parts ("active"), truncated
  int64_t desiredMaxDimension = 0;  // "dim", truncated
  std::string filePath;
  bool objScale = false;
  double objScaleFactor = 1.0;
};

// Decodes the settings text; every key is required and must have its type.
Settings parseSettings(const std::string& text);

using Vertex = std::array<double, 3>;

struct ModelRead {
  std::array<double, 3> maxDim{};  // extents [Ex, Ey, Ez]: span + 1 per axis
  std::vector<Vertex> vertices;    // those the faces use, normalised, in file order
};

// Readers: the vertices of an STL (ASCII or binary) or OBJ file that its faces
// use, normalised. Throw EstimateError for a file that cannot be read, is
// malformed, holds no vertex or no face, or that the generator refuses for its
// coordinates.
ModelRead stlParseT(const std::string& path);
ModelRead objParseT(const std::string& path);

// Moves each axis to start at 0, adds 1 to every coordinate and returns the
// largest coordinate per axis.
std::array<double, 3> vertexTransformT(std::vector<Vertex>& vertices);


// The estimate in seconds for the extents and the number of vertices.
double estimateSeconds(const Settings& s, const std::array<double, 3>& maxDim, size_t vertexCount);

// "h:mm:ss,T" for an estimate of T seconds (finite, not negative).
std::string estimateLine(double T);

// The whole program: args are the command-line arguments after the program
// name. Writes the estimate line to out (exit status 0) or one error line to
// err (exit status 1).
int runQNE(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qne
