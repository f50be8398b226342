# What runs LibreOffice from a build: soffice and Debian's python3 with
# python3-uno (the UNO bridge is built for that Python only). Sets
# QUORVEL_SOFFICE and QUORVEL_UNO_PYTHON, and `found` to whether both are
# there.
function(quorvel_find_calc_runtime found)
  find_program(QUORVEL_UNO_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH DOC "Python with python3-uno")
  find_program(QUORVEL_SOFFICE soffice)
  execute_process(COMMAND ${QUORVEL_UNO_PYTHON} -c "import uno" RESULT_VARIABLE no_uno OUTPUT_QUIET ERROR_QUIET)
  if(no_uno OR NOT QUORVEL_SOFFICE)
    set(${found} FALSE PARENT_SCOPE)
  else()
    set(${found} TRUE PARENT_SCOPE)
  endif()
endfunction()
