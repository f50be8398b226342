# Writes the files PARTS one after another into OUT (the site's functions.js:
# the module's loader, then the functions).
# Usage: cmake -DOUT=file "-DPARTS=a;b" -P concatenate.cmake
set(joined "")
foreach(part ${PARTS})
  file(READ ${part} text)
  string(APPEND joined "${text}\n")
endforeach()
file(WRITE ${OUT} "${joined}")
