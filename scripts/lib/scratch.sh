# Sourced by the measuring scripts: a scratch folder `work` (mktemp, named
# after the script) and the list `pids` of background processes they start;
# at exit every process still listed is ended and the folder removed.
#   source scripts/lib/scratch.sh
#   some-server & pids+=($!)
work=$(mktemp -d -t "$(basename "$0" .sh).XXXXXX")
pids=()
scratch_cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap scratch_cleanup EXIT
