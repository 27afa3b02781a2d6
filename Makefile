# The README's commands: run and test (each installs what it needs, then builds), unit (the
# native tests alone, in seconds), wine-test (the Windows tests whose names match T), dist (the
# release files), fuzz (the journal parser under libFuzzer for SECONDS), and screenshot and
# bench. The build configurations they use are those of CMakePresets.json.
.PHONY: run test unit wine-test dist fuzz screenshot bench clean

run:
	@bash scripts/run.sh

test:
	@bash scripts/test.sh

unit:
	@bash scripts/unit.sh

wine-test:
	@bash scripts/wine-test.sh "$(T)"

dist:
	@bash scripts/dist.sh

fuzz:
	@bash scripts/fuzz.sh $(SECONDS)

screenshot:
	@bash scripts/screenshot.sh

bench:
	@bash scripts/bench.sh

clean:
	rm -rf build dist
