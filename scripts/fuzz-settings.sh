# Settings shared by scripts/fuzz.sh and scripts/fuzz-long.sh (sourced).
#
# The largest input each target is given. The file readers get 64 KiB, enough
# for the table shapes that cost most (a line of thousands of TABs or commas
# followed by thousands of short lines); the decoder a whole message and
# more; the link and the emulator streams of many frames.
max_len_for() {
  case "$1" in
    fuzz_calls_log* | fuzz_phone_book* | fuzz_comma_text | fuzz_ini_file* | fuzz_vcard | fuzz_rule_list) echo 65536 ;;
    fuzz_callerid) echo 1024 ;;
    *) echo 4096 ;;
  esac
}

# The folders a target starts from: its kept corpus fuzz/corpus/<target>
# and its hand-written seeds fuzz/<area>/seeds/<target>, when they exist. A
# target that takes the same files as another (the round trips, comma text
# as phonebook.log lines, the settings writer) also starts from that one's.
start_folders_for() {
  local name=${1#fuzz_} d n
  local names=("$name")
  case "$name" in
    calls_log_round_trip) names+=(calls_log) ;;
    phone_book_round_trip | comma_text) names+=(phone_book) ;;
    ini_file_write) names+=(ini_file) ;;
  esac
  for n in "${names[@]}"; do
    for d in fuzz/corpus/"$n" fuzz/*/seeds/"$n"; do
      [ -d "$d" ] && echo "$d"
    done
  done
  return 0
}
