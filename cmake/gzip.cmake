# Compresses IN into OUT without a name or time stamp in the header, so the
# same input gives the same bytes:  cmake -DIN=... -DOUT=... [-DGZIP=gzip] -P gzip.cmake
if(NOT GZIP)
  set(GZIP gzip)
endif()
execute_process(COMMAND "${GZIP}" -9 -n -c "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "gzip failed on ${IN}: ${status}")
endif()
