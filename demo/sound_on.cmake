# cmake -DSOURCE=messages.scp -DTARGET=copy -P sound_on.cmake
# Copies the program's messages.scp with its INIT_SOUND switch turned on.
file(READ ${SOURCE} text)
string(REPLACE "int INIT_SOUND = 0;" "int INIT_SOUND = 1;" sound_on "${text}")
if(sound_on STREQUAL text)
  message(FATAL_ERROR "${SOURCE} has no line \"int INIT_SOUND = 0;\" to turn sound on in")
endif()
file(WRITE ${TARGET}.new "${sound_on}")
file(RENAME ${TARGET}.new ${TARGET})
