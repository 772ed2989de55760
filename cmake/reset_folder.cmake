# cmake -DFOLDER=path -P reset_folder.cmake: an empty folder at `path`.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
