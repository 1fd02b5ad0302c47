# SPDX-License-Identifier: GPL-3.0-or-later
cmake_minimum_required(VERSION 3.25)
# cmark writes the body only, and its headings have no anchors; this gives
# each heading the id its links use, checks every link within the page, and
# wraps the body in a page of its own.
# -DCMARK=<cmark> -DINPUT=<manual.md> -DOUTPUT=<manual.html> -DVERSION=<version>
execute_process(COMMAND "${CMARK}" --to html "${INPUT}"
                RESULT_VARIABLE result OUTPUT_VARIABLE body ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmark failed (${result}): ${errors}")
endif()

# A heading's id as the usual Markdown sites make it: its text in small
# letters, blanks as hyphens, without other punctuation.
string(REGEX MATCHALL "<h[1-6]>[^\n]*</h[1-6]>" headings "${body}")
set(ids "")
foreach(heading ${headings})
  string(REGEX REPLACE "^<h([1-6])>(.*)</h[1-6]>$" "\\1" level "${heading}")
  string(REGEX REPLACE "^<h[1-6]>(.*)</h[1-6]>$" "\\1" text "${heading}")
  string(REGEX REPLACE "<[^>]*>" "" id "${text}")
  string(REGEX REPLACE "&[a-z]+;" "" id "${id}")
  string(TOLOWER "${id}" id)
  string(REGEX REPLACE "[^a-z0-9 -]" "" id "${id}")
  string(REPLACE " " "-" id "${id}")
  if(id IN_LIST ids)
    message(FATAL_ERROR "${INPUT}: two headings make the id '${id}'")
  endif()
  list(APPEND ids "${id}")
  string(REPLACE "${heading}" "<h${level} id=\"${id}\">${text}</h${level}>" body "${body}")
endforeach()

string(REGEX MATCHALL "href=\"#[^\"]*\"" links "${body}")
foreach(link ${links})
  string(REGEX REPLACE "^href=\"#(.*)\"$" "\\1" target "${link}")
  if(NOT target IN_LIST ids)
    message(FATAL_ERROR "${INPUT}: the link to #${target} has no heading")
  endif()
endforeach()

set(page "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>Corvane ${VERSION} manual</title>
<style>
body { max-width: 48em; margin: 1em auto; padding: 0 1em; font-family: sans-serif; line-height: 1.45; }
code, pre { font-family: monospace; }
pre { background: #f4f4f4; padding: 0.5em; overflow-x: auto; }
</style>
</head>
<body>
${body}</body>
</html>
")
file(WRITE "${OUTPUT}.tmp" "${page}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
