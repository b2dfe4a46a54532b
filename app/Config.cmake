# Build settings of the game, generated into generated/app/Config.h. Each value is checked
# here so that a bad one stops the configure with one clear line instead of a broken build.
# The values are never printed.

set(VELOMIND_ADS_APP_KEY "00000000000000000000000000000000" CACHE STRING
  "Advertising application key: 32 hexadecimal digits")
set(VELOMIND_ADS_APP_SECRET "0000000000000000" CACHE STRING
  "Advertising application secret: 16 hexadecimal digits")
set(VELOMIND_SHARE_MESSAGE_URL "https://twitter.com/intent/tweet" CACHE STRING
  "Short-message share page (https, path /intent/tweet)")
set(VELOMIND_SHARE_FEED_URL "https://www.facebook.com/dialog/feed" CACHE STRING
  "Feed-dialog share page (https, path /dialog/feed)")
set(VELOMIND_SOCIAL_APP_ID "0000000000000000" CACHE STRING
  "Application identifier registered with the feed network: 16 decimal digits")
set(VELOMIND_FEEDBACK_ADDRESS "feedback@example.com" CACHE STRING
  "Mail address that receives player feedback")
mark_as_advanced(VELOMIND_ADS_APP_KEY VELOMIND_ADS_APP_SECRET)

function(_velomind_check_setting name regex what)
  if(NOT "${${name}}" MATCHES "${regex}")
    message(FATAL_ERROR "${name} must be ${what}")
  endif()
endfunction()

_velomind_check_setting(VELOMIND_ADS_APP_KEY "^[0-9a-fA-F]+$" "32 hexadecimal digits")
string(LENGTH "${VELOMIND_ADS_APP_KEY}" _velomind_len)
if(NOT _velomind_len EQUAL 32)
  message(FATAL_ERROR "VELOMIND_ADS_APP_KEY must be 32 hexadecimal digits")
endif()
_velomind_check_setting(VELOMIND_ADS_APP_SECRET "^[0-9a-fA-F]+$" "16 hexadecimal digits")
string(LENGTH "${VELOMIND_ADS_APP_SECRET}" _velomind_len)
if(NOT _velomind_len EQUAL 16)
  message(FATAL_ERROR "VELOMIND_ADS_APP_SECRET must be 16 hexadecimal digits")
endif()
_velomind_check_setting(VELOMIND_SOCIAL_APP_ID "^[0-9]+$" "16 decimal digits")
string(LENGTH "${VELOMIND_SOCIAL_APP_ID}" _velomind_len)
if(NOT _velomind_len EQUAL 16)
  message(FATAL_ERROR "VELOMIND_SOCIAL_APP_ID must be 16 decimal digits")
endif()
# Addresses: a secure scheme, a host, the page's path, and nothing that could break out of the
# generated C++ string or add a query of its own.
_velomind_check_setting(VELOMIND_SHARE_MESSAGE_URL "^https://[A-Za-z0-9.-]+(:[0-9]+)?/intent/tweet$"
  "an https address whose path is /intent/tweet")
_velomind_check_setting(VELOMIND_SHARE_FEED_URL "^https://[A-Za-z0-9.-]+(:[0-9]+)?/dialog/feed$"
  "an https address whose path is /dialog/feed")
_velomind_check_setting(VELOMIND_FEEDBACK_ADDRESS "^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"
  "a mail address such as name@example.com")

configure_file(${CMAKE_CURRENT_LIST_DIR}/Config.h.in ${PROJECT_BINARY_DIR}/generated/app/Config.h @ONLY)
