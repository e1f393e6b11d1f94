# A private Dovecot POP3 server on 127.0.0.1 for the receiving tests, started
# once for them by a CTest fixture; the tests find it through QM_POP3_SERVER_DIR.
set(QM_POP3_SERVER_DIR ${CMAKE_CURRENT_BINARY_DIR}/pop3_server)
set(QM_POP3_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/mail/servers/dovecot_pop3.sh)
add_test(NAME pop3_server_start COMMAND ${QM_POP3_SCRIPT} start ${QM_POP3_SERVER_DIR})
add_test(NAME pop3_server_stop COMMAND ${QM_POP3_SCRIPT} stop ${QM_POP3_SERVER_DIR})
set_tests_properties(pop3_server_start PROPERTIES FIXTURES_SETUP pop3_server)
set_tests_properties(pop3_server_stop PROPERTIES FIXTURES_CLEANUP pop3_server)
foreach(test pop3_retrieval_test mailbox_view_test)
  if(TEST ${test})
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED pop3_server RESOURCE_LOCK pop3_mailbox)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QM_POP3_SERVER_DIR=${QM_POP3_SERVER_DIR}")
  endif()
endforeach()

# The fixture's script itself, from a checkout below a private folder.
add_test(NAME dovecot_pop3_script_test COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/mail/servers/dovecot_pop3_test.sh)
set_tests_properties(dovecot_pop3_script_test PROPERTIES TIMEOUT 300)
