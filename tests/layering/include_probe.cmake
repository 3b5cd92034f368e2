# Compiles one line, `#include "HEADER"`, against a layer's include root:
# EXPECT=visible wants it to compile, EXPECT=hidden wants the header not found.
# cmake -DCOMPILER=... -DROOT=... -DHEADER=... -DEXPECT=visible|hidden -DWORK=... -P include_probe.cmake
file(MAKE_DIRECTORY ${WORK})
string(MAKE_C_IDENTIFIER "${HEADER}" probe_name)
set(probe ${WORK}/${probe_name}.cpp)
file(WRITE ${probe} "#include \"${HEADER}\"\n")
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${ROOT} ${probe}
                RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
if(EXPECT STREQUAL "visible")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${HEADER} should compile against ${ROOT}:\n${errors}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "${HEADER} compiled against ${ROOT}: an upward include would go unnoticed")
elseif(NOT errors MATCHES "No such file or directory")
  message(FATAL_ERROR "${HEADER} failed for another reason than not being visible:\n${errors}")
endif()
