# The SMTP sink of the sending tests: started once before them on 127.0.0.1
# and free ports, stopped after them. The tests find it through
# QM_SMTP_SINK_DIR and trust its authority through QUILLMERE_CA_FILE.
set(QM_SMTP_SINK_DIR ${CMAKE_CURRENT_BINARY_DIR}/smtp_sink)
set(QM_SMTP_SINK_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/mail/servers)
add_test(NAME smtp_sink_start COMMAND ${QM_SMTP_SINK_SCRIPTS}/start_smtp_sink.sh ${QM_SMTP_SINK_DIR} sink-password)
add_test(NAME smtp_sink_stop COMMAND ${QM_SMTP_SINK_SCRIPTS}/stop_smtp_sink.sh ${QM_SMTP_SINK_DIR})
set_tests_properties(smtp_sink_start PROPERTIES FIXTURES_SETUP smtp_sink TIMEOUT 60)
set_tests_properties(smtp_sink_stop PROPERTIES FIXTURES_CLEANUP smtp_sink)
set_tests_properties(smtp_client_test send_window_test PROPERTIES
  FIXTURES_REQUIRED smtp_sink
  ENVIRONMENT_MODIFICATION "QM_SMTP_SINK_DIR=set:${QM_SMTP_SINK_DIR};QUILLMERE_CA_FILE=set:${QM_SMTP_SINK_DIR}/certs/ca.pem")
