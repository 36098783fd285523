# The options our SDL2, SDL2_ttf and FreeType are built with, per platform
# (vorhel_options_<package>), the packages in the order they are built
# (vorhel_sdl_packages) and the platform's name (vorhel_sdl_platform).

# The same on every platform. Without audio, joysticks, haptics, sensors,
# power and SDL's renderers (the engine draws on the window's surface), and
# without OpenGL, OpenGL ES and Vulkan.
set(vorhel_sdl_options
  -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
  -DSDL_AUDIO=OFF -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF
  -DSDL_SENSOR=OFF -DSDL_POWER=OFF
  -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF
  -DSDL_OFFSCREEN=ON -DSDL_DUMMYVIDEO=ON)
set(vorhel_sdl_ttf_options
  -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF)
# FreeType (which Windows lacks, and which on Linux is our own too) without
# the libraries it may use for compressed fonts, PNG glyphs and shaping: the
# fonts the picker opens need none, and on Linux the system's FreeType
# brought libpng, zlib and Brotli into every start, unused.
set(vorhel_options_freetype -DBUILD_SHARED_LIBS=OFF
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
set(vorhel_sdl_packages freetype libsdl2 libsdl2-ttf)
if(WIN32)
  # Static, linked into the engine's DLL; no Direct3D, DirectX or XInput.
  set(vorhel_sdl_platform windows-i686)
  list(APPEND vorhel_sdl_options -DSDL_SHARED=OFF -DSDL_STATIC=ON
    -DSDL_DIRECTX=OFF -DSDL_RENDER_D3D=OFF -DSDL_XINPUT=OFF -DSDL_WASAPI=OFF)
  list(APPEND vorhel_sdl_ttf_options -DBUILD_SHARED_LIBS=OFF)
else()
  # Without XInput2: SDL uses it only for relative mouse mode and touch,
  # which the picker has no use for, yet it asks the X server for every move
  # of the mouse anywhere on the screen, so an open picker woke up whenever
  # the user moved the mouse over other windows. The core events of its own
  # window tell it all it needs. XFixes goes with it: SDL uses it only to
  # confine the pointer, through XInput2. Without the screen saver
  # extension, which SDL calls only to keep the screen saver off (the program
  # lets it run: SDL_HINT_VIDEO_ALLOW_SCREENSAVER), and without Xcursor,
  # which SDL uses only for cursors made from an image (the picker keeps the
  # desktop's cursor): each was one more library loaded at every start for
  # nothing.
  #
  # All three static and position independent, for the one shared library
  # of ours (own_sdl_library.cmake); each function and object in a section of
  # its own, so that its link leaves out what nothing reaches.
  set(vorhel_sdl_platform linux)
  list(APPEND vorhel_sdl_options -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON
    -DSDL_WAYLAND=OFF -DSDL_KMSDRM=OFF -DSDL_DIRECTFB=OFF
    -DSDL_DBUS=OFF -DSDL_IBUS=OFF -DSDL_LIBUDEV=OFF -DSDL_PIPEWIRE=OFF -DSDL_LIBSAMPLERATE=OFF
    -DSDL_X11=ON -DSDL_X11_SHARED=OFF -DSDL_X11_XINPUT=OFF -DSDL_X11_XFIXES=OFF -DSDL_X11_XSCRNSAVER=OFF
    -DSDL_X11_XCURSOR=OFF -DHAVE_LIBM=OFF -DHAVE_SCALBN=OFF -DHAVE_SCALBNF=OFF -DHAVE_LIBUDEV_H=OFF)
  list(APPEND vorhel_sdl_ttf_options -DBUILD_SHARED_LIBS=OFF)
  # HAVE_LIBUDEV_H=OFF: SDL builds its udev helper (device discovery for
  # joysticks and console input, which the picker has none of) whenever
  # libudev's header is installed, whatever SDL_LIBUDEV says, and the
  # system's libsdl2-dev brings that header in: what we build would then
  # depend on which packages the machine happens to have.
  # HAVE_LIBM=OFF: SDL's own mathematics (its src/libm) in place of the
  # system's maths library, which would be loaded at every start for
  # functions the picker never calls; nothing else the picker loads needs
  # it. scalbn and scalbnf, which the C library has too, are SDL's own as
  # well: taken from the C library, they made every library linked with this
  # one load the maths library, which the linker finds first.
  #
  # Debian's hardening flags (cmake/hardening.cmake), as Debian builds its
  # own copies. Optimised for size: most of the library's pages are resident
  # however little of them runs (the kernel maps file pages 64 KiB around
  # each fault), so smaller code is less memory, for a few more instructions
  # to the first frame (bench/README.md, Tried).
  set(vorhel_sdl_optimisation -Os)
  list(JOIN VORHEL_HARDENING_C_FLAGS " " vorhel_sdl_c_flags)
  string(APPEND vorhel_sdl_c_flags " -ffunction-sections -fdata-sections")
  foreach(vorhel_sdl_list IN ITEMS vorhel_options_freetype vorhel_sdl_options vorhel_sdl_ttf_options)
    list(APPEND ${vorhel_sdl_list} -DCMAKE_POSITION_INDEPENDENT_CODE=ON "-DCMAKE_C_FLAGS=${vorhel_sdl_c_flags}"
      "-DCMAKE_C_FLAGS_RELEASE=${vorhel_sdl_optimisation} -DNDEBUG")
  endforeach()
endif()
set(vorhel_options_libsdl2 ${vorhel_sdl_options})
set(vorhel_options_libsdl2-ttf ${vorhel_sdl_ttf_options})
