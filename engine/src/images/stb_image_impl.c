/* stb_image_impl.c — the BMP and TGA readers of stb_image, compiled once into the engine and no
   other format with them: each decoder is code a hostile file can reach. Reads through the
   callbacks decode_bmp_tga.cpp gives it; nothing here touches files. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>
