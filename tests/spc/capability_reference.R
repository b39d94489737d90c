# Reference figures of capability studies, computed by formula in plain R
# (no package beyond the base distribution), written as the C++ header
# capability_reference.h beside this script:
#   Rscript tests/spc/capability_reference.R > tests/spc/capability_reference.h
# Data: R's airquality (Temp, subgroups by month), ToothGrowth (len, six
# groups of ten), Nile (one value per year) and a generated normal set with
# known parameters (set.seed(20240611), mean 10, sd 0.5, 25 subgroups of 5).

c4 <- function(m) sqrt(2 / (m - 1)) * exp(lgamma(m / 2) - lgamma((m - 1) / 2))
# d2(2) = E|X1 - X2| / sigma = 2 / sqrt(pi) for two normal values.
d2_moving_range <- 2 / sqrt(pi)

within_sigma <- function(groups, method) {
  multi <- Filter(function(g) length(g) >= 2, groups)
  d <- sum(vapply(multi, length, 1L) - 1)
  if (method == "pooled") {
    ss <- sum(sapply(multi, function(g) sum((g - mean(g))^2)))
    return(c(sqrt(ss / d) / c4(d + 1), d))
  }
  if (method == "range") {
    # d2(n) = integral of 1 - Phi(x)^n - (1 - Phi(x))^n.
    d2 <- function(n) integrate(function(x) 1 - pnorm(x)^n - pnorm(x, lower.tail = FALSE)^n,
                                -Inf, Inf, rel.tol = 1e-13)$value
    return(c(mean(sapply(multi, function(g) diff(range(g)) / d2(length(g)))), d))
  }
  if (method == "sd") {
    return(c(mean(sapply(multi, function(g) sd(g) / c4(length(g)))), d))
  }
  x <- unlist(groups)
  c(mean(abs(diff(x))) / d2_moving_range, length(x) - 1)
}

chi_interval <- function(index, nu, level) {
  a <- 1 - level
  index * sqrt(qchisq(c(a / 2, 1 - a / 2), nu) / nu)
}

# nu: the degrees of freedom of the standard deviation (n - 1 for the overall one).
bissell <- function(index, n, nu, level) {
  z <- qnorm(1 - (1 - level) / 2)
  index + c(-1, 1) * z * sqrt(1 / (9 * n) + index^2 / (2 * nu))
}

ad_p <- function(a) {
  if (a >= 0.6) return(exp(1.2937 - 5.709 * a + 0.0186 * a^2))
  if (a >= 0.34) return(exp(0.9177 - 4.279 * a - 1.38 * a^2))
  if (a >= 0.2) return(1 - exp(-8.318 + 42.796 * a - 59.938 * a^2))
  1 - exp(-13.436 + 101.14 * a - 223.73 * a^2)
}

anderson_darling <- function(x) {
  n <- length(x)
  z <- (sort(x) - mean(x)) / sd(x)
  i <- seq_len(n)
  a2 <- -n - sum((2 * i - 1) * (pnorm(z, log.p = TRUE) +
                                pnorm(rev(z), lower.tail = FALSE, log.p = TRUE))) / n
  c(a2, ad_p(a2 * (1 + 0.75 / n + 2.25 / n^2)))
}

none <- c(NA, NA, NA)

study <- function(groups, lsl, usl, target, method, level) {
  x <- unlist(groups)
  n <- length(x)
  m <- mean(x)
  s <- sd(x)
  # Without a method: pooled, or the moving range when no subgroup holds two values.
  chosen <- if (!is.null(method)) method else
    if (any(sapply(groups, length) >= 2)) "pooled" else "moving_range"
  w <- within_sigma(groups, chosen)
  sw <- w[1]
  two <- !is.na(lsl) && !is.na(usl)
  one_sided <- function(sigma, nu) {
    up <- if (is.na(usl)) none else { v <- (usl - m) / (3 * sigma); c(v, bissell(v, n, nu, level)) }
    lo <- if (is.na(lsl)) none else { v <- (m - lsl) / (3 * sigma); c(v, bissell(v, n, nu, level)) }
    k <- min(up[1], lo[1], na.rm = TRUE)
    list(up = up, lo = lo, k = c(k, bissell(k, n, nu, level)))
  }
  cw <- one_sided(sw, w[2])
  co <- one_sided(s, n - 1)
  cp <- if (two) { v <- (usl - lsl) / (6 * sw); c(v, chi_interval(v, w[2], level)) } else none
  pp <- if (two) { v <- (usl - lsl) / (6 * s); c(v, chi_interval(v, n - 1, level)) } else none
  t <- if (!is.na(target)) target else if (two) (lsl + usl) / 2 else NA
  cpm <- none
  cpmk <- none
  if (!is.na(t)) {
    tau <- sqrt(s^2 + (m - t)^2)
    if (two) {
      a <- (m - t) / s
      nu <- n * (1 + a^2)^2 / (1 + 2 * a^2)
      v <- (usl - lsl) / (6 * tau)
      cpm <- c(v, chi_interval(v, nu, level))
    }
    # Cpmk's normal interval with Chen and Hsu's asymptotic variance over
    # n - 1, expanded: its side h = +1 where the upper limit is the nearer.
    to_upper <- if (is.na(usl)) Inf else usl - m
    to_lower <- if (is.na(lsl)) Inf else m - lsl
    h <- if (to_upper <= to_lower) 1 else -1
    v <- min(to_upper, to_lower) / (3 * tau)
    xi <- (m - t) / s
    var_cpmk <- (1 / (9 * (1 + xi^2)) + 2 * h * xi * v / (3 * (1 + xi^2)^1.5) +
                 v^2 * (2 * xi^2 + 1) / (2 * (1 + xi^2)^2)) / (n - 1)
    cpmk <- c(v, v + c(-1, 1) * qnorm(1 - (1 - level) / 2) * sqrt(var_cpmk))
  }
  ppm <- function(sigma) {
    below <- if (is.na(lsl)) NA else 1e6 * pnorm((lsl - m) / sigma)
    above <- if (is.na(usl)) NA else 1e6 * pnorm((m - usl) / sigma)
    c(below, above, sum(c(below, above), na.rm = TRUE))
  }
  observed <- c(if (is.na(lsl)) NA else 1e6 * sum(x < lsl) / n,
                if (is.na(usl)) NA else 1e6 * sum(x > usl) / n)
  observed <- c(observed, sum(observed, na.rm = TRUE))
  list(n = n, subgroups = length(groups), mean = m, minimum = min(x), maximum = max(x),
       sigma_within = sw, nu_within = w[2], sigma_overall = s,
       indices = c(cp, cw$k, cw$up, cw$lo, cpm, cpmk, pp, co$k, co$up, co$lo),
       ppm = c(ppm(sw), ppm(s), observed), ad = anderson_darling(x))
}

num <- function(v) ifelse(is.na(v), "none", sprintf("%.17g", v))
cpp_list <- function(v) paste(num(v), collapse = ", ")

emit <- function(name, groups, lsl, usl, target, method, level) {
  r <- study(groups, lsl, usl, target, method, level)
  cat(sprintf("    {\"%s\",\n", name))
  cat("     {", paste(sapply(groups, function(g) paste0("{", cpp_list(g), "}")), collapse = ",\n      "),
      "},\n", sep = "")
  cat(sprintf("     {%s, %s, %s}, %s, %s,\n", num(lsl), num(usl), num(target),
              if (is.null(method)) "std::nullopt" else paste0("WithinSigma::", method), num(level)))
  cat(sprintf("     %d, %d, %s, %s, %s,\n", r$n, r$subgroups, num(r$mean), num(r$minimum),
              num(r$maximum)))
  cat(sprintf("     %s, %s, %s,\n", num(r$sigma_within), num(r$nu_within), num(r$sigma_overall)))
  cat("     {", cpp_list(r$indices), "},\n", sep = "")
  cat("     {", cpp_list(r$ppm), "},\n", sep = "")
  cat("     {", cpp_list(r$ad), "}},\n", sep = "")
}

temp <- split(airquality$Temp, airquality$Month)
tooth <- split(ToothGrowth$len, rep(1:6, each = 10))
nile <- as.list(as.numeric(Nile))
set.seed(20240611)
generated <- split(rnorm(125, mean = 10, sd = 0.5), rep(1:25, each = 5))

cat("// Generated by capability_reference.R (", R.version.string, "); do not edit.\n", sep = "")
cat("// clang-format off\n")
cat("// Each case: its name, subgroups, limits and target (LSL, USL, T), sigma\n")
cat("// method (std::nullopt: the default), confidence; then n, subgroups, mean,\n")
cat("// minimum, maximum, sigma_within, its degrees of freedom, sigma_overall; the\n")
cat("// indices cp, cpk, cpu, cpl, cpm, cpmk, pp, ppk, ppu, ppl as value, lower,\n")
cat("// upper; the PPM within, overall and observed as below, above, total; A^2 and\n")
cat("// its p-value. `none` marks a figure that is not formed.\n")
cat("inline const CapabilityReference capability_references[] = {\n")
emit("airquality Temp by month, pooled", temp, 60, 100, 80, NULL, 0.95)
emit("airquality Temp by month, S-bar / c4, 90 %", temp, 60, 100, 80, "sd", 0.90)
emit("airquality Temp, moving range, 99 %", temp, 60, 100, 80, "moving_range", 0.99)
emit("ToothGrowth len, R-bar / d2", tooth, 5, 35, 20, "range", 0.95)
emit("airquality Temp, upper limit only", temp, NA, 95, NA, NULL, 0.95)
emit("airquality Temp, upper limit only, R-bar / d2", temp, NA, 95, NA, "range", 0.95)
emit("ToothGrowth len in six groups, midpoint target", tooth, 5, 35, NA, NULL, 0.95)
emit("Nile, one value per subgroup, upper limit and target", nile, NA, 1300, 900, NULL, 0.95)
emit("generated N(10, 0.5), 25 subgroups of 5", generated, 8.5, 11.2, 10, NULL, 0.95)
emit("generated N(10, 0.5), lower limit only, far away", generated, 6.5, NA, NA, NULL, 0.95)
emit("generated N(10, 0.5), lower limit and a target below the mean", generated, 8.5, NA, 9.8,
     NULL, 0.95)
cat("};\n")
