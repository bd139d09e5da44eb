# Embedded resources: the factory presets (generated at build time from their
# readable sources), the icons and the typeface.

find_package(Python3 COMPONENTS Interpreter REQUIRED)

# Table order matters: the two hidden presets first, then the programs in the
# order the host sees them.
set(SABRO_PRESET_NAMES
    XXpresetElectro XXpresetPoly_Rhythm
    preset1_Taiko presetAcid presetAntimatter presetBlank_Slate presetBuzz_Cut
    presetChance presetChiptune presetDivisions presetFMHouse presetHeist
    presetHouse presetIDMHop presetLoopy presetQK808 presetMD_Click_Clack
    presetMD_Plastik presetMD_Poison presetMD_Tribal_Ping presetMD_Turbo_Nutter
    presetMarching_Robots presetPlinky presetPoly_Ascend presetPunchy
    presetTeikoku presetTrance_lead presetTuned presetVroom_Vroom)

set(SABRO_PRESET_DIR "${CMAKE_BINARY_DIR}/presets")
set(SABRO_PRESET_FILES "")
foreach(name IN LISTS SABRO_PRESET_NAMES)
    list(APPEND SABRO_PRESET_FILES "${SABRO_PRESET_DIR}/${name}.bin")
endforeach()

file(GLOB SABRO_PRESET_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/presets/*.json")

# The streams are generated when the project is configured (the resource table
# needs them to exist); editing a source or the generator configures again.
# The generator rewrites only streams whose bytes changed.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${SABRO_PRESET_SOURCES} "${CMAKE_SOURCE_DIR}/tools/make_presets.py")

execute_process(
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/make_presets.py" --out "${SABRO_PRESET_DIR}"
    RESULT_VARIABLE sabro_preset_result
    OUTPUT_VARIABLE sabro_preset_output
    ERROR_VARIABLE sabro_preset_output)

if(NOT sabro_preset_result EQUAL 0)
    message(FATAL_ERROR "Generating the factory presets failed:\n${sabro_preset_output}")
endif()

set(SABRO_ICON_FILES
    "${CMAKE_SOURCE_DIR}/resources/icons/arrowDown.svg"
    "${CMAKE_SOURCE_DIR}/resources/icons/arrowUp.svg"
    "${CMAKE_SOURCE_DIR}/resources/icons/checkMark.svg"
    "${CMAKE_SOURCE_DIR}/resources/icons/cross.svg"
    "${CMAKE_SOURCE_DIR}/resources/icons/minus.svg"
    "${CMAKE_SOURCE_DIR}/resources/icons/plus.svg"
    "${CMAKE_SOURCE_DIR}/resources/icons/pencil.svg"
    "${CMAKE_SOURCE_DIR}/resources/icons/orb_oval.svg")

juce_add_binary_data(SabroResources
    NAMESPACE BinaryData
    HEADER_NAME BinaryData.h
    SOURCES
        ${SABRO_PRESET_FILES}
        ${SABRO_ICON_FILES}
        "${CMAKE_SOURCE_DIR}/resources/fonts/Manrope-SemiBold.ttf")

set_target_properties(SabroResources PROPERTIES POSITION_INDEPENDENT_CODE ON)
