# cmake -DOUT=file.cpp -DFILES="target=source|target=source|..." -P EmbedFiles.cmake
# Writes OUT, a C++ source that defines tilehost::app::SkeletonFiles(): each source file's text
# under its target path, as raw string literals. OUT is only rewritten when its text changes.
string(REPLACE "|" ";" entries "${FILES}")
set(body "")
foreach(entry IN LISTS entries)
  string(FIND "${entry}" "=" eq)
  string(SUBSTRING "${entry}" 0 ${eq} target)
  math(EXPR start "${eq} + 1")
  string(SUBSTRING "${entry}" ${start} -1 source)
  file(READ "${source}" content)
  string(FIND "${content}" ")skeleton\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${source} contains )skeleton\", which ends the literal it is embedded in")
  endif()
  string(APPEND body "        {\"${target}\", R\"skeleton(${content})skeleton\"},\n")
endforeach()
set(text "// Made by cmake/EmbedFiles.cmake from src/app/skeleton; edit those files, not this one.
#include \"app/Skeleton.h\"

namespace tilehost::app {

const std::vector<SkeletonFile>& SkeletonFiles()
{
    static const std::vector<SkeletonFile> files{
${body}    };
    return files;
}

} // namespace tilehost::app
")
file(WRITE "${OUT}.new" "${text}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
