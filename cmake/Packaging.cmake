# cpack: `cpack -G DEB` in the build folder makes quorrin_VERSION_ARCH.deb from
# what `cmake --install` puts in place, under /usr. In the cross build for
# Windows, `cpack -G ZIP` makes quorrin-cli-VERSION-win64.zip: bin/ with the
# programs (the MinGW runtime linked in) and share/quorrin.

set(CPACK_PACKAGE_NAME quorrin)
set(CPACK_PACKAGE_VENDOR "The Quorrin developers")
set(CPACK_PACKAGE_CONTACT "Quorrin maintainers <maintainers@quorrin.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Play and check Morvane NPC dialogues without the game")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quorrin.io/")
# The programs are built with debug information; the package carries them
# without it.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The first line of the package's description is the summary above; cpack
# indents these lines and marks the empty one as a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quorrin is for people who write NPC dialogue for the role-playing game
Morvane. It loads a dialogue with the NPC's compiled game script and plays
the conversation with a test character and the world variables: conditions,
actions, links and speech as in the game, every step traced.

The package holds the desktop program quorrin, quorrin-cli (the same engine
for terminals, scripts and a mod's continuous integration) and quorrin-lsp,
the language server for dialogue files.")
# The libraries the programs link are found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL2_mixer is loaded at run time (dlopen), so no program links
# it and dpkg-shlibdeps cannot see it; without it no speech plays.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-mixer-2.0-0")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "quorrin-cli-${PROJECT_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

include(CPack)
