# The executable does not load the update check's libraries at start: libcurl
# and libcrypto (and the TLS, Kerberos and LDAP libraries behind them) are
# opened when the check first runs. A direct link would bring their loading
# back into every start.
execute_process(COMMAND ${OBJDUMP} -p ${KIVORA} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump -p ${KIVORA} failed: ${rc}")
endif()
string(REGEX MATCHALL "NEEDED +[^ \t\r\n]+" needed "${dump}")
if(NOT needed)
  message(FATAL_ERROR "no NEEDED entries read from ${KIVORA}")
endif()
foreach(entry ${needed})
  if(entry MATCHES "libcurl|libcrypto|libssl|libgnutls|libkrb5|libgssapi|libldap")
    message(FATAL_ERROR "kivora links ${entry} directly")
  endif()
endforeach()
