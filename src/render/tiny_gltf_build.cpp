// tinygltf's implementation, compiled alone so that its internals meet no other file.

// Its file writers still name std::ofstream when it is built without file access.
#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#include "render/tiny_gltf_setup.h"
