# The variables of a plant's panel folder for the benchmarks, sourced from the project's root:
# the sample folder's own (with the one its first run adds, so that a run changes none) and,
# beside them, a plant's, a third each String, Long and Boolean, up to 100 000 in all.
#
#   . tests/bench/plant_variables.sh
#   { own; plant; } | LC_ALL=C sort -t' ' -k2,2 >DIR/Parameter/Variables.txt
own() {
  grep -v '^#' panel/Parameter/Variables.txt
  echo 'String Ch-1.intern<.ocxname> = "Orlenta"'
}
plant() {
  awk 'BEGIN {
  for (i = 0; i < 100000 - 33; i++) {
    name = sprintf("plant.m%02d.axis%05d<.%s>", i % 7, i, i % 3 == 0 ? "name" : i % 3 == 1 ? "position" : "enabled")
    if (i % 3 == 0) printf "String %s = \"axis %d\"\n", name, i
    if (i % 3 == 1) printf "Long %s = %d\n", name, i * 7
    if (i % 3 == 2) printf "Boolean %s = %s\n", name, i % 2 == 0 ? "True" : "False"
  } }'
}
