# Builds a probe that includes a header its layer must not see, and passes only
# when the compiler rejects it for that header being out of sight (not for some
# other error, which would prove nothing).
#   cmake -DBUILD_DIR=... -DTARGET=... -DHEADER=... -P expect_include_fails.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${TARGET}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} compiled: ${HEADER} is in sight of its layer")
endif()

string(FIND "${output}" "${HEADER}" header_named)
string(REGEX MATCH "No such file or directory|file not found|Cannot open include file" not_found "${output}")
if(header_named EQUAL -1 OR NOT not_found)
    message(FATAL_ERROR "${TARGET} failed, but not for want of ${HEADER}:\n${output}")
endif()
