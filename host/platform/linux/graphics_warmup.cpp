// Graphics driver warm-up (see graphics_warmup.h).
#include "graphics_warmup.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace lumvo {

// The display stays initialised: ending it could unload the driver before the view loads it.
void warm_up_graphics_driver() {
  auto get_platform_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_platform_display) return;
  EGLDisplay display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return;
  EGLint major = 0, minor = 0;
  eglInitialize(display, &major, &minor);
}

}  // namespace lumvo
