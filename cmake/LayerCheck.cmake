# Checks that no source file includes a header of a layer above its own.
#   cmake -DSOURCE_DIR=<the src folder> -P LayerCheck.cmake
#
# Each folder of src/ belongs to one layer. A file may include headers of its own layer and of
# layers with a lower rank; layers of the same rank do not see each other. Headless layers (no
# widgets) may include headless layers only, so the notebook file, the grep tool's reader and the
# mail plug-in link no widgets. A subfolder belongs to the layer of its nearest listed folder.

# folder, rank, kind (headless or widgets), lowest first
set(layers
  "platform/win       0 headless"
  "platform/keyring   1 headless"
  "platform/vcl       1 headless"
  "platform/vcl/ui    2 widgets"
  "platform/richedit  3 headless"
  "platform/richedit/ui 4 widgets"
  "platform/teditor   5 widgets"
  "platform/browser   6 widgets"
  "myVCL              7 headless"
  "myVCL/ui           8 widgets"
  "storage            9 headless"
  "storage/ui        10 widgets"
  "editors           11 widgets"
  "dialogs           12 widgets"
  "pages             13 widgets"
  "app               14 widgets"
  "automation        10 headless"
  "automation/ui     15 widgets"
  "macro             10 headless"
  "macro/ui          12 widgets"
  "grep              16 widgets"
  "mailplugin        16 headless"
)

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "LayerCheck: SOURCE_DIR must name the src folder")
endif()

set(folders "")
foreach(entry IN LISTS layers)
  string(REGEX MATCHALL "[^ ]+" fields "${entry}")
  list(GET fields 0 folder)
  list(GET fields 1 rank)
  list(GET fields 2 kind)
  list(APPEND folders "${folder}")
  set(rank_${folder} ${rank})
  set(kind_${folder} ${kind})
endforeach()

# The listed folder that holds `path` (the longest one that is a prefix), or "" for none.
function(layer_of path out)
  set(best "")
  set(bestLength 0)
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}/" 0 ${length} head)
    if(head STREQUAL "${folder}/" AND length GREATER bestLength)
      set(best "${folder}")
      set(bestLength ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT files)
set(faults "")
foreach(file IN LISTS files)
  layer_of("${file}" own)
  if(own STREQUAL "")
    list(APPEND faults "${file}: lies in no layer; add its folder to cmake/LayerCheck.cmake")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    layer_of("${header}" theirs)
    if(theirs STREQUAL "" OR theirs STREQUAL own)
      continue()
    endif()
    if(NOT rank_${theirs} LESS rank_${own})
      list(APPEND faults "${file}: includes ${header} of layer ${theirs}, which is not below ${own}")
    elseif(kind_${own} STREQUAL "headless" AND kind_${theirs} STREQUAL "widgets")
      list(APPEND faults "${file}: includes ${header}: the headless layer ${own} takes no widgets of ${theirs}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults count)
  string(REPLACE ";" "\n  " text "${faults}")
  message(FATAL_ERROR "${count} include(s) against the layer order:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "Layer order holds in ${count} files")
