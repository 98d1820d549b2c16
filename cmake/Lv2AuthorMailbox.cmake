# Mends the maintainer's mailbox in the dsp.ttl that JUCE writes into an LV2 bundle. JUCE always
# writes "foaf:mbox <COMPANY_EMAIL>": with no e-mail that is "<>", the file's own address, which
# hosts then show as the author's e-mail; an address given without a scheme would be read as a
# file beside it too. An empty mailbox is left out, a bare address becomes a mailto: IRI.
# Usage: cmake -DTTL=<bundle>/dsp.ttl -P Lv2AuthorMailbox.cmake
if(NOT EXISTS "${TTL}")
    message(FATAL_ERROR "No LV2 description at '${TTL}'")
endif()

file(READ "${TTL}" description)
string(REGEX REPLACE "[ \t]*foaf:mbox <> ;\n" "" description "${description}")
string(REGEX REPLACE "foaf:mbox <([^:>]+@[^>]+)>" "foaf:mbox <mailto:\\1>" description "${description}")
file(WRITE "${TTL}" "${description}")
