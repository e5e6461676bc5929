# The application's build settings and the front end embedded in the
# program. Included from the top-level CMakeLists.txt after kelvra_desktop
# is defined.

# Build settings of the application configuration. They reach
# desktop/app_config.cpp alone as compile definitions.
set(KELVRA_APP_IDENTIFIER "com.kelvra.app" CACHE STRING
  "Application identifier; the release identifier com.kelvra.app shows the corrector interface and registers the updater")
set(KELVRA_UPDATE_ORIGIN "https://kelvra.app" CACHE STRING
  "Origin of the product's web service that the updater asks for new releases")
set(KELVRA_UPDATER_PUBKEY
  "Zk3Qw9LpXv2Rb7NmTc5Hs1JeGd8Yf4UaMo6Ni0EkPq3Zw7LxVb2Rn9KcHs5Je1GdYf8Ua4MoNi6Ek0PqZw3Lx7VbRn2Kc9HsJe5Gd1YfUa8Mo4NiEk6Pq0ZwLx3Vb7RnKc2Hs9JeGd5Yf1UaMo8Ni4Ek"
  CACHE STRING "Base64 text of the minisign public-key file that update packages are verified against")

# A minisign public-key file (comment line and key line) is 113 bytes,
# 152 characters of base64.
string(LENGTH "${KELVRA_UPDATER_PUBKEY}" kelvra_pubkey_length)
if(NOT kelvra_pubkey_length EQUAL 152)
  message(FATAL_ERROR "KELVRA_UPDATER_PUBKEY must be the 152-character base64 text of a minisign public-key file")
endif()
if(NOT KELVRA_UPDATE_ORIGIN MATCHES "^https://[^/]+$")
  message(FATAL_ERROR "KELVRA_UPDATE_ORIGIN must be an https origin without a path or trailing /")
endif()
set_property(SOURCE "${CMAKE_SOURCE_DIR}/desktop/app_config.cpp" APPEND PROPERTY COMPILE_DEFINITIONS
  "KELVRA_APP_IDENTIFIER=\"${KELVRA_APP_IDENTIFIER}\""
  "KELVRA_PROJECT_VERSION=\"${PROJECT_VERSION}\""
  "KELVRA_UPDATE_ORIGIN=\"${KELVRA_UPDATE_ORIGIN}\""
  "KELVRA_UPDATER_PUBKEY=\"${KELVRA_UPDATER_PUBKEY}\"")

# The packing step, a program of the build machine. Its library is shared
# with the desktop tests, which pack small fixtures the same way.
add_library(kelvra_asset_packer STATIC "${CMAKE_SOURCE_DIR}/desktop/tools/asset_packer.cpp")
target_include_directories(kelvra_asset_packer PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(kelvra_asset_packer PUBLIC PkgConfig::BROTLI_ENC PkgConfig::SODIUM)
add_executable(kelvra_asset_pack "${CMAKE_SOURCE_DIR}/desktop/tools/asset_pack.cpp")
target_link_libraries(kelvra_asset_pack PRIVATE kelvra_asset_packer)

# The front end, built by Vite into the build tree (not web/dist), so that
# several build trees never write the same folder. It is rebuilt only when
# one of its inputs changes. Without web/package.json a placeholder page
# stands in, so the program still builds.
set(kelvra_web_dir "${CMAKE_SOURCE_DIR}/web")
file(GLOB kelvra_web_package CONFIGURE_DEPENDS "${kelvra_web_dir}/package.json")
if(kelvra_web_package)
  set(kelvra_web_dist "${CMAKE_BINARY_DIR}/web-dist")
  set(kelvra_web_stamp "${CMAKE_BINARY_DIR}/web-dist.stamp")
  find_program(KELVRA_NPM npm REQUIRED)
  file(GLOB_RECURSE kelvra_web_inputs CONFIGURE_DEPENDS
    "${kelvra_web_dir}/src/*"
    "${kelvra_web_dir}/public/*")
  file(GLOB kelvra_web_config_inputs CONFIGURE_DEPENDS
    "${kelvra_web_dir}/index.html"
    "${kelvra_web_dir}/package.json"
    "${kelvra_web_dir}/package-lock.json"
    "${kelvra_web_dir}/vite.config.*"
    "${kelvra_web_dir}/tsconfig*.json"
    # The notation table, shared with the program and imported from outside web/.
    "${CMAKE_SOURCE_DIR}/src/shared/notation.json"
    # The window names the program's version, which the project file sets.
    "${CMAKE_SOURCE_DIR}/CMakeLists.txt")
  add_custom_command(
    OUTPUT "${kelvra_web_stamp}"
    COMMAND "${KELVRA_NPM}" run build -- --outDir "${kelvra_web_dist}" --emptyOutDir
    COMMAND "${CMAKE_COMMAND}" -E touch "${kelvra_web_stamp}"
    WORKING_DIRECTORY "${kelvra_web_dir}"
    DEPENDS ${kelvra_web_inputs} ${kelvra_web_config_inputs}
    COMMENT "Building the front end"
    VERBATIM)
  set(kelvra_web_dist_inputs "${kelvra_web_stamp}")
else()
  set(kelvra_web_dist "${CMAKE_SOURCE_DIR}/desktop/assets/placeholder_dist")
  file(GLOB_RECURSE kelvra_web_dist_inputs CONFIGURE_DEPENDS "${kelvra_web_dist}/*")
endif()

# The packed front end: a blob of brotli streams embedded with .incbin, and
# the table of keys, offsets, lengths and script hashes over it.
enable_language(ASM)
set(kelvra_assets_dir "${CMAKE_BINARY_DIR}/generated/assets")
set(kelvra_assets_outputs
  "${kelvra_assets_dir}/embedded_assets.cpp"
  "${kelvra_assets_dir}/embedded_assets.S"
  "${kelvra_assets_dir}/embedded_assets.bin")
add_custom_command(
  OUTPUT ${kelvra_assets_outputs}
  COMMAND kelvra_asset_pack "${kelvra_web_dist}" "${kelvra_assets_dir}"
  DEPENDS kelvra_asset_pack ${kelvra_web_dist_inputs}
  COMMENT "Packing the front end into the program"
  VERBATIM)
set_property(SOURCE "${kelvra_assets_dir}/embedded_assets.S" APPEND PROPERTY
  OBJECT_DEPENDS "${kelvra_assets_dir}/embedded_assets.bin")
target_sources(kelvra_desktop PRIVATE
  "${kelvra_assets_dir}/embedded_assets.cpp"
  "${kelvra_assets_dir}/embedded_assets.S")
target_link_libraries(kelvra_desktop PUBLIC PkgConfig::BROTLI_DEC)

# The window's command names, listed from the front end's command map (the
# one place the window names a command), and held against the commands the
# program serves: the build fails on a name the window could send that
# nothing serves, rather than a person meeting it as an unknown command.
if(kelvra_web_package)
  find_program(KELVRA_NODE node REQUIRED)
  set(kelvra_command_map "${kelvra_web_dir}/src/bridge/command-map.ts")
  set(kelvra_window_command_names "${CMAKE_BINARY_DIR}/window-command-names.json")
  add_custom_command(
    OUTPUT "${kelvra_window_command_names}"
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/scripts/window_command_names.mjs" "${kelvra_command_map}"
            "${kelvra_window_command_names}"
    WORKING_DIRECTORY "${kelvra_web_dir}"
    DEPENDS "${kelvra_command_map}" "${CMAKE_SOURCE_DIR}/scripts/window_command_names.mjs"
    COMMENT "Listing the commands the window sends"
    VERBATIM)
  add_executable(kelvra_window_commands_check "${CMAKE_SOURCE_DIR}/desktop/tools/window_commands_check.cpp")
  target_link_libraries(kelvra_window_commands_check PRIVATE kelvra_desktop)
  set(kelvra_window_commands_stamp "${CMAKE_BINARY_DIR}/window-command-names.checked")
  add_custom_command(
    OUTPUT "${kelvra_window_commands_stamp}"
    COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0
            "$<TARGET_FILE:kelvra_window_commands_check>" "${kelvra_window_command_names}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${kelvra_window_commands_stamp}"
    DEPENDS kelvra_window_commands_check "${kelvra_window_command_names}"
    COMMENT "Holding the window's commands against the commands the program serves"
    VERBATIM)
  add_custom_target(kelvra_window_commands ALL DEPENDS "${kelvra_window_commands_stamp}")
endif()
