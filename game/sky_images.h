// sky_images.h — the demo's ten images, in one table: the image tool draws each file under this
// name, the build lists the files it makes from here, and the demo loads and checks them by it.
// The build reads the quoted file names out of this header, so keep each name in quotes here.
#pragma once

#include <cstddef>

// X(id, file): one entry per image, in the order the demo first loads them.
#define SKY_IMAGE_TABLE(X)                                              \
  X(DaySky, "test.png")       /* day-sky gradient, inner sphere */      \
  X(Stars, "stars.png")       /* star field, outer sphere */            \
  X(DuskSky, "test2.png")     /* dusk and night gradient, mid sphere */ \
  X(Sun, "sun.png")           /* the sun's disc */                      \
  X(Moon, "moon.png")         /* the moon, with alpha */                \
  X(MoonMask, "moonmask.png") /* dark disc behind the moon */           \
  X(MoonHalo, "moonhof.png")  /* small glow round the moon */           \
  X(SunHalo, "sunhof.png")    /* wide flat glow round the sun */        \
  X(SoftGlow, "sunhof2.png")  /* round glow, three sprites use it */    \
  X(Clouds, "clouds.png")     /* tileable clouds, with alpha */

enum class SkyImage {
#define SKY_IMAGE_ID(id, file) id,
  SKY_IMAGE_TABLE(SKY_IMAGE_ID)
#undef SKY_IMAGE_ID
};

inline constexpr const char* SKY_IMAGE_FILES[] = {
#define SKY_IMAGE_FILE(id, file) file,
    SKY_IMAGE_TABLE(SKY_IMAGE_FILE)
#undef SKY_IMAGE_FILE
};
inline constexpr std::size_t SKY_IMAGE_COUNT = sizeof SKY_IMAGE_FILES / sizeof SKY_IMAGE_FILES[0];

inline constexpr const char* SkyImageFile(SkyImage image) {
  return SKY_IMAGE_FILES[static_cast<std::size_t>(image)];
}
