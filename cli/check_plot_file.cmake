# cmake -DFILE=path -DEXPECT="regex1@regex2..." [-DMAXBYTES=n] -P check_plot_file.cmake:
# fails unless the plot file exists, holds a match of every regular
# expression of EXPECT (separated by "@", since ";" would split them and
# HPGL is full of semicolons) and is at most MAXBYTES bytes long.
if(NOT EXISTS "${FILE}")
  message(FATAL_ERROR "${FILE}: no plot file was written")
endif()
file(SIZE "${FILE}" size)
if(MAXBYTES AND size GREATER MAXBYTES)
  message(FATAL_ERROR "${FILE}: ${size} bytes, more than ${MAXBYTES}")
endif()
file(READ "${FILE}" content)
string(REPLACE "@" ";" patterns "${EXPECT}")
foreach(p IN LISTS patterns)
  if(NOT content MATCHES "${p}")
    message(FATAL_ERROR "${FILE}: nothing matches ${p}")
  endif()
endforeach()
message(STATUS "${FILE}: ${size} bytes, all of ${EXPECT} found")
