# Joins the folders' schema files into one upgrade script, in the order given
# (folders in dependency order); the runner orders blocks by their dates.
file(WRITE ${OUT}.tmp "")
foreach(f IN LISTS FILES)
  file(READ ${f} content)
  file(APPEND ${OUT}.tmp "${content}\n")
endforeach()
file(RENAME ${OUT}.tmp ${OUT})
