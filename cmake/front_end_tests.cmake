# Tests beyond the C++ unit tests, run by CTest with them: the front end's
# unit tests, the notebook and corrector interfaces end to end in headless
# Chromium against `kelvra --serve`, and the real desktop window under a
# virtual display.

if(NOT KELVRA_TESTS)
  return()
endif()

# WebKit's script engine calls into sanitized standard-library code of the
# program during its own shutdown, where the vptr check cannot see the
# dynamic type; GTK and WebKit also keep memory until exit by design.
set(kelvra_gui_sanitizer_env
  "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${CMAKE_SOURCE_DIR}/e2e/ubsan-gui.supp")

# The product service's fake as a program, for the account walk. It prints
# its origin and public key on one line and serves until its standard input
# closes; the test below shows that it does both. Its notebook side runs the
# program's own notebook service over each account's store.
add_executable(kelvra_service_fake "${CMAKE_SOURCE_DIR}/e2e/service_fake.cpp")
target_link_libraries(kelvra_service_fake PRIVATE kelvra_test_support kelvra_app)
add_test(NAME service_fake_program COMMAND sh -c "$<TARGET_FILE:kelvra_service_fake> </dev/null")
set_tests_properties(service_fake_program PROPERTIES
  PASS_REGULAR_EXPRESSION "^[{]\"origin\":\"http://127[.]0[.]0[.]1:[0-9]+\",\"publicKey\":\"[A-Za-z0-9_-]+\"[}]"
  TIMEOUT 30)

if(EXISTS "${CMAKE_SOURCE_DIR}/web/package.json")
  find_program(KELVRA_NPM npm REQUIRED)
  add_test(NAME web_unit_tests COMMAND "${KELVRA_NPM}" test WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/web")
  # The modules of web/src import one way; the second entry shows that the
  # check refuses a circle and names it.
  add_test(NAME web_no_import_circle COMMAND "${KELVRA_PYTHON3}" "${CMAKE_SOURCE_DIR}/scripts/check_import_circles")
  add_test(NAME web_import_circle_check COMMAND "${KELVRA_PYTHON3}" "${CMAKE_SOURCE_DIR}/scripts/check_import_circles_test")
endif()

if(EXISTS "${CMAKE_SOURCE_DIR}/e2e/package.json")
  find_program(KELVRA_NODE node REQUIRED)
  add_test(NAME e2e_notebook
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/notebook.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_notebook PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_items
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/items.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_items PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_working
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/working.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_working PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_working_view
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/working_view.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_working_view PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_connected
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/connected.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_connected PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_tutor
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/tutor.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_tutor PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_guide
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/guide.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_guide PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_connected_guide
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/connected_guide.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_connected_guide PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_logic_guide
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/logic_guide.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_logic_guide PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_pages
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/pages.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_pages PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_page_reading
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/page_reading.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_page_reading PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  # The released program's corrector interface.
  add_test(NAME e2e_corrector
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/corrector.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_corrector PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  # The same interface in a phone-sized window.
  add_test(NAME e2e_narrow
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/narrow.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_narrow PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  # The corrector's main screens, wide and narrow, and the notebook's
  # workspaces each with an item, checked with axe-core (from the front end's
  # packages) in light and dark.
  add_test(NAME e2e_accessibility
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/accessibility.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_accessibility PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 900)
  add_test(NAME e2e_hand
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/hand.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_hand PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_ink
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/ink.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_ink PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_copies
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/copies.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_copies PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_functions_geometry
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/functions_geometry.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_functions_geometry PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_logic
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/logic.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_logic PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_integers_sequences
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/integers_sequences.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_integers_sequences PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_counting
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/counting.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_counting PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_probability
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/probability.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_probability PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_data
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/data.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_data PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  add_test(NAME e2e_every_workspace
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/every_workspace.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_every_workspace PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 600)
  # Signing in, switching and removing accounts against the service's fake.
  if(EXISTS "${CMAKE_SOURCE_DIR}/e2e/account.e2e.mjs")
    add_test(NAME e2e_account
      COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/account.e2e.mjs"
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
    set_tests_properties(e2e_account PROPERTIES
      ENVIRONMENT
        "KELVRA_BIN=$<TARGET_FILE:kelvra>;KELVRA_SERVICE_FAKE=$<TARGET_FILE:kelvra_service_fake>;${kelvra_gui_sanitizer_env}"
      TIMEOUT 600)
  endif()
  # The account's service: the carry-up, relayed and offline pages, questions,
  # help and voice clips, against the service's fake.
  if(EXISTS "${CMAKE_SOURCE_DIR}/e2e/account_service.e2e.mjs")
    add_test(NAME e2e_account_service
      COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/account_service.e2e.mjs"
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
    set_tests_properties(e2e_account_service PROPERTIES
      ENVIRONMENT
        "KELVRA_BIN=$<TARGET_FILE:kelvra>;KELVRA_SERVICE_FAKE=$<TARGET_FILE:kelvra_service_fake>;${kelvra_gui_sanitizer_env}"
      TIMEOUT 600)
  endif()
  # A live session beside its desk, against the service's fake.
  if(EXISTS "${CMAKE_SOURCE_DIR}/e2e/live.e2e.mjs")
    add_test(NAME e2e_live
      COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/live.e2e.mjs"
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
    set_tests_properties(e2e_live PROPERTIES
      ENVIRONMENT
        "KELVRA_BIN=$<TARGET_FILE:kelvra>;KELVRA_SERVICE_FAKE=$<TARGET_FILE:kelvra_service_fake>;${kelvra_gui_sanitizer_env}"
      TIMEOUT 600)
  endif()
  # The introduction film and an update found, downloaded, checked and
  # installed, against the service's fake and its signed packages.
  if(EXISTS "${CMAKE_SOURCE_DIR}/e2e/updates.e2e.mjs")
    add_test(NAME e2e_updates
      COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/updates.e2e.mjs"
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
    set_tests_properties(e2e_updates PROPERTIES
      ENVIRONMENT
        "KELVRA_BIN=$<TARGET_FILE:kelvra>;KELVRA_SERVICE_FAKE=$<TARGET_FILE:kelvra_service_fake>;${kelvra_gui_sanitizer_env}"
      TIMEOUT 600)
  endif()
  # The sample library, its reader, figures and recorded voice.
  if(EXISTS "${CMAKE_SOURCE_DIR}/e2e/library.e2e.mjs")
    add_test(NAME e2e_library
      COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/library.e2e.mjs"
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
    set_tests_properties(e2e_library PROPERTIES
      ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
      TIMEOUT 600)
  endif()
  # The tools panel opened from the reader's presets and toggle and from a lesson.
  if(EXISTS "${CMAKE_SOURCE_DIR}/e2e/tools.e2e.mjs")
    add_test(NAME e2e_tools
      COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/tools.e2e.mjs"
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
    set_tests_properties(e2e_tools PROPERTIES
      ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
      TIMEOUT 600)
  endif()
  # The sheet beside the book, a moving figure and the sample scene, then
  # questions to the book and the scene against the service's fake.
  if(EXISTS "${CMAKE_SOURCE_DIR}/e2e/beside_book.e2e.mjs")
    add_test(NAME e2e_beside_book
      COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/beside_book.e2e.mjs"
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
    set_tests_properties(e2e_beside_book PROPERTIES
      ENVIRONMENT
        "KELVRA_BIN=$<TARGET_FILE:kelvra>;KELVRA_SERVICE_FAKE=$<TARGET_FILE:kelvra_service_fake>;${kelvra_gui_sanitizer_env}"
      TIMEOUT 600)
  endif()
  # Paths, topics and their rules, a lesson, the map of ideas and the
  # proposition in three books, then a lesson question to the service's fake.
  if(EXISTS "${CMAKE_SOURCE_DIR}/e2e/learn.e2e.mjs")
    add_test(NAME e2e_learn
      COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/learn.e2e.mjs"
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
    set_tests_properties(e2e_learn PROPERTIES
      ENVIRONMENT
        "KELVRA_BIN=$<TARGET_FILE:kelvra>;KELVRA_SERVICE_FAKE=$<TARGET_FILE:kelvra_service_fake>;${kelvra_gui_sanitizer_env}"
      TIMEOUT 600)
  endif()
  # Plain HTTP against the real program, no browser: quick.
  add_test(NAME e2e_geometry_items
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/geometry_items.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_geometry_items PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 300)
  add_test(NAME e2e_serve_stop
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/serve_stop.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_serve_stop PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 300)
  add_test(NAME e2e_serve_flood
    COMMAND "${KELVRA_NODE}" "${CMAKE_SOURCE_DIR}/e2e/serve_flood.e2e.mjs"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/e2e")
  set_tests_properties(e2e_serve_flood PROPERTIES
    ENVIRONMENT "KELVRA_BIN=$<TARGET_FILE:kelvra>;${kelvra_gui_sanitizer_env}"
    TIMEOUT 300)
endif()

find_program(KELVRA_XVFB_RUN xvfb-run)
if(KELVRA_XVFB_RUN)
  add_executable(kelvra_gtk_smoke "${CMAKE_SOURCE_DIR}/e2e/gtk_window_smoke.cpp")
  # The smoke finds and closes the window's own dialogs through GTK.
  target_link_libraries(kelvra_gtk_smoke PRIVATE kelvra_desktop PkgConfig::WEBKIT)
  add_test(NAME gtk_window_smoke COMMAND "${KELVRA_XVFB_RUN}" -a $<TARGET_FILE:kelvra_gtk_smoke>)
  set_tests_properties(gtk_window_smoke PROPERTIES ENVIRONMENT "${kelvra_gui_sanitizer_env}" TIMEOUT 300)
endif()
