# The Debian package (scripts/package): what `cmake --install` lays out, made with CPack.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kwirdel)
set(CPACK_PACKAGE_VENDOR "Kwirdel developers")
set(CPACK_PACKAGE_CONTACT "Kwirdel developers <kwirdel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "crossword helper: find the words that fit a pattern or a clue")
set(CPACK_PACKAGE_DESCRIPTION
    "Kwirdel keeps a table of words, each with its clue, and lists the records\n\
that fit a word pattern (a star for each unknown letter) and/or some words\n\
of a clue. It has an editor for the table, query histories, a free filter\n\
and a printable word list. On its first start it makes a sample table in\n\
the user's data folder from WordNet when it is installed.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the executables link, found by dpkg-shlibdeps, plus the font the windows are laid out for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wordnet-base")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
