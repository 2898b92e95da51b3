#pragma once
// tinygltf as this program builds it: it decodes no picture and opens no file
// itself. The model loader hands it the bytes, reads every buffer file for it
// and decodes the pictures it needs on its own.

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>
