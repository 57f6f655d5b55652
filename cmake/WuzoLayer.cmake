# wuzo_layer(NAME DIR <dir> [DEPS <targets...>] [TEST_DEPS <targets...>])
#
# One library per layer folder: every .cc under DIR is a source, except
# *_unittest.cc files, which form the layer's test program <NAME>_unittests,
# and *_main.cc files, which are programs of their own and are declared by hand.
#
# The first call also has the links of the whole build checked against the
# table of layers (WUZO_LAYERS, lowest first) once every folder is read: a
# target declared under src/<folder>/, whether by this function or by hand,
# links only libraries of its own layer and lower ones, also through a helper
# that stands in no layer (src/testing, tests/). That holds for the test
# programs too (TEST_DEPS): a folder's tests stand in its layer, as their
# includes do, and a test that linked a higher layer would test the folder
# through it. An upward link stops the configuration with a list of each.
function(wuzo_layer name)
  cmake_parse_arguments(L "" "DIR" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS "${L_DIR}/*.cc")
  set(lib_sources "")
  set(test_sources "")
  foreach(src IN LISTS all_sources)
    if(src MATCHES "_unittest\\.cc$")
      list(APPEND test_sources "${src}")
    elseif(NOT src MATCHES "_main\\.cc$")
      list(APPEND lib_sources "${src}")
    endif()
  endforeach()
  if(lib_sources)
    add_library(${name} STATIC ${lib_sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
  if(test_sources)
    add_executable(${name}_unittests ${test_sources})
    target_link_libraries(${name}_unittests PRIVATE ${name} ${L_TEST_DEPS} wuzo_test_main GTest::gtest GTest::gmock)
    # Where the source tree lies from the test program's folder, for
    # testing/test_source_dir.h when the program runs outside ctest.
    file(RELATIVE_PATH source_from_tests "${CMAKE_CURRENT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
    target_compile_definitions(${name}_unittests PRIVATE
                               "WUZO_SOURCE_FROM_TEST_PROGRAM=\"${source_from_tests}\"")
    gtest_discover_tests(${name}_unittests DISCOVERY_MODE PRE_TEST
                         DISCOVERY_TIMEOUT ${WUZO_TEST_LISTING_TIMEOUT}
                         PROPERTIES ENVIRONMENT "WUZO_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
  # Checked at the end of the top folder: a library of a higher layer is
  # declared after this one.
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" GET_CALL_IDS pending)
  if(NOT "wuzo_layer_links" IN_LIST pending)
    cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" ID wuzo_layer_links
                   CALL _wuzo_check_layer_links)
  endif()
endfunction()

# wuzo_add_layer_folders(): reads src/<folder> of every folder of
# WUZO_LAYERS, lowest layer first, so that a folder's libraries are declared
# before those of the folders that link them.
function(wuzo_add_layer_folders)
  foreach(layer IN LISTS WUZO_LAYERS)
    string(REPLACE "," ";" layer_folders "${layer}")
    foreach(folder IN LISTS layer_folders)
      add_subdirectory("${PROJECT_SOURCE_DIR}/src/${folder}" "${PROJECT_BINARY_DIR}/src/${folder}")
    endforeach()
  endforeach()
endfunction()

# The layer of the source folder `dir`: its index in WUZO_LAYERS into
# `out_layer` (-1 outside the table) and its name, "mid/side" say, into
# `out_name`.
function(_wuzo_layer_of_dir dir out_layer out_name)
  set(found -1)
  set(found_name "")
  file(RELATIVE_PATH below_src "${PROJECT_SOURCE_DIR}/src" "${dir}")
  if(NOT below_src STREQUAL "" AND NOT below_src MATCHES "^\\.\\.(/|$)")
    string(REGEX REPLACE "/.*" "" folder "${below_src}")
    set(index 0)
    foreach(layer IN LISTS WUZO_LAYERS)
      string(REPLACE "," ";" folders "${layer}")
      if(folder IN_LIST folders)
        set(found ${index})
        string(REPLACE "," "/" found_name "${layer}")
      endif()
      math(EXPR index "${index} + 1")
    endforeach()
  endif()
  set(${out_layer} ${found} PARENT_SCOPE)
  set(${out_name} "${found_name}" PARENT_SCOPE)
endfunction()

# Every target declared in `dir` and the folders below it.
function(_wuzo_targets_under dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _wuzo_targets_under("${subdir}" below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# The targets of this build that `target` links, for itself or for those
# that link it (a static library's private links reach its users too);
# imported libraries and plain library names are no layer's.
function(_wuzo_linked_targets target out)
  get_target_property(type ${target} TYPE)
  set(links "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
  set(found "")
  foreach(link IN LISTS links interface_links)
    if(NOT TARGET "${link}")
      continue()
    endif()
    get_target_property(aliased "${link}" ALIASED_TARGET)
    if(aliased)
      set(link "${aliased}")
    endif()
    get_target_property(imported "${link}" IMPORTED)
    if(NOT imported)
      list(APPEND found "${link}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(_wuzo_check_layer_links)
  _wuzo_targets_under("${PROJECT_SOURCE_DIR}" targets)
  set(problems "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    _wuzo_layer_of_dir("${dir}" layer layer_name)
    if(layer LESS 0)
      continue()
    endif()
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${dir}")
    # Breadth first through the helpers; a library of a layer ends its path
    # (its own links are checked as its own).
    _wuzo_linked_targets(${target} pending)
    set(seen ${target} ${pending})
    foreach(link IN LISTS pending)
      set(via_${link} "")
    endforeach()
    while(pending)
      list(POP_FRONT pending link)
      get_target_property(link_dir ${link} SOURCE_DIR)
      _wuzo_layer_of_dir("${link_dir}" link_layer link_layer_name)
      if(link_layer GREATER layer)
        file(RELATIVE_PATH link_folder "${PROJECT_SOURCE_DIR}" "${link_dir}")
        set(problem "  ${target} of ${folder} (layer ${layer_name}) links ${link} of ${link_folder} (layer ${link_layer_name}")
        if(NOT via_${link} STREQUAL "")
          string(APPEND problem ", through ${via_${link}}")
        endif()
        list(APPEND problems "${problem})")
      elseif(link_layer LESS 0)
        _wuzo_linked_targets(${link} next)
        foreach(next_link IN LISTS next)
          if(NOT next_link IN_LIST seen)
            list(APPEND seen ${next_link})
            list(APPEND pending ${next_link})
            if(NOT via_${link} STREQUAL "")
              set(via_${next_link} "${via_${link}} -> ${link}")
            else()
              set(via_${next_link} "${link}")
            endif()
          endif()
        endforeach()
      endif()
    endwhile()
  endforeach()
  if(problems)
    list(JOIN problems "\n" lines)
    message(FATAL_ERROR
            "A target links a library of a higher layer than its own folder's; a folder links "
            "only its own layer and the layers below it (WUZO_LAYERS in the top "
            "CMakeLists.txt, lowest first):\n${lines}")
  endif()
endfunction()
