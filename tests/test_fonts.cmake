# The fonts the tests see: exactly these, whatever fonts and font
# configuration this machine has. Each is a file of a package the suite
# installs (scripts/packages-*.txt), linked into a folder of its kind under
# <build>/test-fonts/:
#
#   latin/    a font without Chinese
#   chinese/  a font with the Chinese glyphs of the picker's texts
#
# fontconfig is given <build>/test-fonts/fonts.conf (both folders, its cache
# beside them) through FONTCONFIG_FILE in VORHEL_TEST_ENV, and nothing of the
# machine's configuration; VORHEL_TEST_FONTS names the folder, for the tests
# that make a configuration of their own (only the Latin font, say) or give
# the fonts to Wine. A font that is missing leaves a link to nothing, and the
# tests that need it fail saying which package is missing.
set(VORHEL_TEST_FONTS ${CMAKE_BINARY_DIR}/test-fonts)
set(vorhel_test_fonts
  latin /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf fonts-dejavu-core
  chinese /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc fonts-wqy-zenhei)

set(folders "")
while(vorhel_test_fonts)
  list(POP_FRONT vorhel_test_fonts kind font package)
  get_filename_component(name ${font} NAME)
  set(link ${VORHEL_TEST_FONTS}/${kind}/${name})
  file(MAKE_DIRECTORY ${VORHEL_TEST_FONTS}/${kind})
  # Made again only when it changes: fontconfig's cache of the folder holds
  # while the folder does.
  set(target "")
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} target)
  endif()
  if(NOT target STREQUAL font)
    file(REMOVE ${link})
    file(CREATE_LINK ${font} ${link} SYMBOLIC)
  endif()
  if(NOT EXISTS ${font})
    message(STATUS "Test font ${font} is missing (package ${package}): the tests that need it fail")
  endif()
  list(APPEND folders "  <dir>${VORHEL_TEST_FONTS}/${kind}</dir>\n")
endwhile()
list(JOIN folders "" folders)
file(CONFIGURE OUTPUT ${VORHEL_TEST_FONTS}/fonts.conf CONTENT [[<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<!-- The tests' fonts alone (tests/test_fonts.cmake). -->
<fontconfig>
${folders}  <cachedir>${VORHEL_TEST_FONTS}/cache</cachedir>
</fontconfig>
]])

list(APPEND VORHEL_TEST_ENV "FONTCONFIG_FILE=${VORHEL_TEST_FONTS}/fonts.conf" "VORHEL_TEST_FONTS=${VORHEL_TEST_FONTS}")
