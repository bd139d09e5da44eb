# The project's folders as layers, each an object library of its own that sees
# only itself and the layers below it: an include in the wrong direction does not
# compile. Every layer's objects go into the plug-in's core library, and each
# layer is compiled exactly as the core library compiles its own code (the same
# definitions, options and framework headers), only with a narrower view of the
# project.
#
#   base                  what every layer shares: parameter identifiers and tables,
#                         step timing, plain-value parameters, hand-over points
#   voice    -> base      the FM drum voice and its renderers
#   patterns -> base      the pattern model, edits, undo, the state format
#   plugin   -> patterns, voice, base
#                         the sound engine and the processor
#   look     -> base      the look-and-feel classes
#   presets  -> plugin, look
#   editor   -> presets, plugin, look
#
# Tests and tools see the whole project.

# sabro_add_layer(<folder> SOURCES <files...> [DEPENDS <layers...>])
function(sabro_add_layer layer)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})

    # What the layer sees: itself and, transitively, the layers it depends on.
    set(visible ${layer})
    foreach(dependency IN LISTS ARG_DEPENDS)
        get_property(below GLOBAL PROPERTY SABRO_LAYER_VISIBLE_${dependency})
        if(NOT below)
            message(FATAL_ERROR "Layer ${layer} depends on ${dependency}, which is not declared before it")
        endif()
        list(APPEND visible ${below})
    endforeach()
    list(REMOVE_DUPLICATES visible)
    set_property(GLOBAL PROPERTY SABRO_LAYER_VISIBLE_${layer} ${visible})

    # An include root that holds links to just those folders, so that
    # "patterns/PatternModel.h" is found from plugin/ but not from voice/.
    set(root "${CMAKE_BINARY_DIR}/layers/${layer}")
    file(REMOVE_RECURSE "${root}")
    file(MAKE_DIRECTORY "${root}")
    foreach(folder IN LISTS visible)
        file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" COPY_ON_ERROR SYMBOLIC)
    endforeach()

    set(target SabroLayer_${layer})
    add_library(${target} OBJECT ${ARG_SOURCES})
    sabro_warnings_as_errors(${ARG_SOURCES})
    target_include_directories(${target} PRIVATE "${root}")

    # Everything else as the core library has it, less its view of the whole project.
    set(core_includes "$<TARGET_PROPERTY:SabroKirune,INCLUDE_DIRECTORIES>")
    target_include_directories(${target} SYSTEM PRIVATE "$<FILTER:${core_includes},EXCLUDE,^${CMAKE_SOURCE_DIR}$>")
    target_compile_definitions(${target} PRIVATE "$<TARGET_PROPERTY:SabroKirune,COMPILE_DEFINITIONS>")
    target_compile_options(${target} PRIVATE "$<TARGET_PROPERTY:SabroKirune,COMPILE_OPTIONS>")
    target_compile_features(${target} PRIVATE cxx_std_17)
    foreach(property CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN POSITION_INDEPENDENT_CODE)
        get_target_property(value SabroKirune ${property})
        if(NOT value STREQUAL "value-NOTFOUND")
            set_target_properties(${target} PROPERTIES ${property} "${value}")
        endif()
    endforeach()
    add_dependencies(${target} SabroResources)

    target_link_libraries(SabroKirune PRIVATE ${target})
endfunction()
