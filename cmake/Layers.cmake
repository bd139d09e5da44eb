# The project's folders as layers, each an object library of its own that sees
# only itself and the layers below it: an include in the wrong direction does not
# compile. Every layer's objects go into the plug-in's core library, and each
# layer is compiled exactly as the core library compiles its own code (the same
# definitions, options and framework headers), only with a narrower view of the
# project.
#
#   base                  what every layer shares: parameter identifiers and tables,
#                         step timing, plain-value parameters, hand-over points
#   voice    -> base      the FM drum voice and its renderers            [core, audio basics]
#   engine   -> voice, base
#                         the audio path: voices, step clocks, mix, MIDI  [core, audio basics]
#   patterns -> engine, base
#                         the pattern model, edits, undo, the state format
#   plugin   -> patterns, engine, voice, base
#                         the processor
#   look     -> base      the look-and-feel classes
#   presets  -> plugin, look
#   editor   -> presets, plugin, look
#   standalone -> editor, presets, plugin, look
#                         the Standalone app: its window, transport, JACK device
#
# A layer declared with MODULES sees the headers of just those framework modules
# (in brackets above); any other layer sees every module the core library links.
# Tests and tools see the whole project.

# sabro_add_layer(<folder> SOURCES <files...> [DEPENDS <layers...>] [MODULES <framework modules...>])
function(sabro_add_layer layer)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;MODULES" ${ARGN})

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
    set_property(GLOBAL PROPERTY SABRO_LAYER_MODULES_${layer} ${ARG_MODULES})

    # An include root that holds links to just those folders, so that
    # "patterns/PatternModel.h" is found from plugin/ but not from voice/.
    set(root "${CMAKE_BINARY_DIR}/layers/${layer}")
    file(REMOVE_RECURSE "${root}")
    file(MAKE_DIRECTORY "${root}")
    foreach(folder IN LISTS visible)
        file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" COPY_ON_ERROR SYMBOLIC)
    endforeach()

    # Likewise a module folder with links to just the framework modules it may use.
    if(ARG_MODULES)
        set(modules_root "${CMAKE_BINARY_DIR}/layers/${layer}-modules")
        file(REMOVE_RECURSE "${modules_root}")
        file(MAKE_DIRECTORY "${modules_root}")
        foreach(module IN LISTS ARG_MODULES)
            if(NOT IS_DIRECTORY "${JUCE_MODULES_DIR}/${module}")
                message(FATAL_ERROR "Layer ${layer} names the framework module ${module}, which is not in ${JUCE_MODULES_DIR}")
            endif()
            file(CREATE_LINK "${JUCE_MODULES_DIR}/${module}" "${modules_root}/${module}" COPY_ON_ERROR SYMBOLIC)
        endforeach()
    endif()

    set(target SabroLayer_${layer})
    add_library(${target} OBJECT ${ARG_SOURCES})
    sabro_warnings_as_errors(${ARG_SOURCES})
    sabro_use_layer_view(${target} ${layer})
    add_dependencies(${target} SabroResources)

    target_link_libraries(SabroKirune PRIVATE ${target})
endfunction()

# Compiles a target's sources as the layer's own: the layer's include root and
# framework modules, and everything else as the core library has it, less its view
# of the whole project. The build's checks of the layers use it for their probes.
function(sabro_use_layer_view target layer)
    get_property(visible GLOBAL PROPERTY SABRO_LAYER_VISIBLE_${layer})
    if(NOT visible)
        message(FATAL_ERROR "${target} asks for the view of ${layer}, which is not a layer")
    endif()
    get_property(modules GLOBAL PROPERTY SABRO_LAYER_MODULES_${layer})

    target_include_directories(${target} PRIVATE "${CMAKE_BINARY_DIR}/layers/${layer}")

    set(core_includes "$<TARGET_PROPERTY:SabroKirune,INCLUDE_DIRECTORIES>")
    set(includes "$<FILTER:${core_includes},EXCLUDE,^${CMAKE_SOURCE_DIR}$>")
    if(modules)
        # Neither the framework's module folder (nor anything inside it) nor the
        # generated headers that include every module.
        set(includes "$<FILTER:${includes},EXCLUDE,^${JUCE_MODULES_DIR}>")
        set(includes "$<FILTER:${includes},EXCLUDE,JuceLibraryCode$>")
        target_include_directories(${target} SYSTEM PRIVATE "${CMAKE_BINARY_DIR}/layers/${layer}-modules")
    endif()
    target_include_directories(${target} SYSTEM PRIVATE "${includes}")

    target_compile_definitions(${target} PRIVATE "$<TARGET_PROPERTY:SabroKirune,COMPILE_DEFINITIONS>")
    target_compile_options(${target} PRIVATE "$<TARGET_PROPERTY:SabroKirune,COMPILE_OPTIONS>")
    target_compile_features(${target} PRIVATE cxx_std_17)
    foreach(property CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN POSITION_INDEPENDENT_CODE)
        get_target_property(value SabroKirune ${property})
        if(NOT value STREQUAL "value-NOTFOUND")
            set_target_properties(${target} PROPERTIES ${property} "${value}")
        endif()
    endforeach()
endfunction()
