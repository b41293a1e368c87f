#pragma once

#include <cstddef>

/** The built-in pictures as PNG bytes, by file name; written by the skin
    generator at build time. Null (and size 0) for an unknown name. */
namespace BuiltInPicturesData
{
const unsigned char* find (const char* fileName, size_t& size);
}
