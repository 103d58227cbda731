# Run by `cmake --install`: writes the desktop entry with the program's
# installed path and installs it. In
# VELMORA_DESKTOP_IN, VELMORA_DESKTOP_OUT, VELMORA_PROGRAM_DIR.
set(exec "${CMAKE_INSTALL_PREFIX}/${VELMORA_PROGRAM_DIR}/velmora")
# A path with a character the Exec key reserves is quoted; inside the quotes
# '"', '`', '$' and '\' take a backslash, and every backslash of the value is
# then doubled as the entry's string escape asks.
if(exec MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
  string(REPLACE "\\" "\\\\" exec "${exec}")
endif()
set(VELMORA_EXEC "${exec}")
# One entry a prefix: installs into several prefixes may run at once.
string(MD5 prefix_tag "${CMAKE_INSTALL_PREFIX}")
get_filename_component(out_dir "${VELMORA_DESKTOP_OUT}" DIRECTORY)
get_filename_component(out_name "${VELMORA_DESKTOP_OUT}" NAME)
set(out "${out_dir}/${prefix_tag}/${out_name}")
configure_file("${VELMORA_DESKTOP_IN}" "${out}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     FILES "${out}")
