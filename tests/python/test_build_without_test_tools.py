"""Running and installing the programs needs none of the test tools: a build
configured where googletest cannot be found still has every target that
`make run`, `make install` and `make package` build."""
import os
import subprocess

SOURCE = os.path.abspath(os.environ.get("NELVAS_SOURCE", "."))


def test_configures_without_googletest(tmp_path):
    build = tmp_path / "build"
    result = subprocess.run(["cmake", "-S", SOURCE, "-B", str(build), "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"],
                            capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "googletest is not installed: the tests are not built" in result.stdout
    assert not (build / "tests").exists()
    targets = subprocess.run(["cmake", "--build", str(build), "--target", "help"], capture_output=True,
                             text=True, timeout=120).stdout
    for target in ("programs", "nelvas", "nelvas-table", "sample_table", "install"):
        assert f"... {target}\n" in targets, target
    assert (build / "CPackConfig.cmake").is_file()
