# Writes the delivery manifest: every file of the program folder that belongs to the delivery, one path a line,
# relative to the folder. Run at build time (cmake -P) with BIN_DIR, FILES (the fixed files, ";"-separated) and
# BACKEND (the folder name whose links, made by the codec plug-ins, are listed as they are found); the plug-ins' help
# folders (PlugIn/*Help) are listed as found too.
file(GLOB backend RELATIVE ${BIN_DIR} ${BIN_DIR}/${BACKEND}/*)
# The plug-ins' help folders, copied whole by their builds.
file(GLOB_RECURSE plugin_help RELATIVE ${BIN_DIR} ${BIN_DIR}/PlugIn/*Help/*)
set(lines ${FILES} ${backend} ${plugin_help} velmor.manifest)
list(SORT lines)
list(REMOVE_DUPLICATES lines)
list(JOIN lines "\n" text)
set(manifest ${BIN_DIR}/velmor.manifest)
if(EXISTS ${manifest})
  file(READ ${manifest} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL "${text}\n")
  file(WRITE ${manifest} "${text}\n")
endif()
